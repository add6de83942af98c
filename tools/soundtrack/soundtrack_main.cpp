// soundtrack SCORE INSTRUMENTS OUTPUT: makes the music module from the score
// and the instrument settings in assets/.
#include <fstream>
#include <iostream>

#include "tools/soundtrack/song_build.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: soundtrack SCORE INSTRUMENTS OUTPUT\n";
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!BuildSongFromFiles(argv[1], argv[2], bytes, error)) {
        std::cerr << "soundtrack: " << error << "\n";
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "soundtrack: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
