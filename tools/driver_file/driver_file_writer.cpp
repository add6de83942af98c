// driver_file_writer SETTINGS.txt OUT.mse: makes the music kit's driver file.
#include <cstdio>

#include "driver_text.h"
#include "embed/host_files.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: driver_file_writer SETTINGS.txt OUT.mse\n");
        return 2;
    }
    std::optional<std::string> text = ReadHostFile(argv[1]);
    // ReadHostFile has already printed the reason, so the exit code is enough here.
    if (!text) return 1;
    DriverText settings = ReadDriverText(*text);
    // Settings are checked before anything is encoded, so a rejected text leaves an existing
    // output file as it was.
    if (!settings.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], settings.error.c_str());
        return 1;
    }
    auto bytes = EncodeDriverFile(settings.info);
    return WriteHostFile(argv[2], bytes.data(), bytes.size()) ? 0 : 1;
}
