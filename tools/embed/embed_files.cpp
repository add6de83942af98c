// embed_files OUT.cpp NAME=PATH...: writes a source file that defines
// BuiltinFiles (driver/builtin_data.h) with the bytes of each file, in the
// order given.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/builtin_data.h"
#include "host_files.h"

namespace {

struct Entry {
    std::string name;
    std::string bytes;
};

void AppendArray(std::string& out, std::size_t index, const std::string& bytes)
{
    // An empty file still gets one byte of storage: C++ has no empty arrays,
    // and the size field says how many bytes count.
    out += "const std::uint8_t File";
    out += std::to_string(index);
    out += "[";
    out += std::to_string(bytes.empty() ? 1 : bytes.size());
    out += "] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += (i % 16 == 0) ? "\n    " : " ";
        out += std::to_string(static_cast<unsigned char>(bytes[i]));
        out += ",";
    }
    out += "\n};\n\n";
}

std::string MakeSource(const std::vector<Entry>& entries)
{
    std::string out =
        "// Made by tools/embed/embed_files from the built-in files; rebuilt with them.\n"
        "#include \"driver/builtin_data.h\"\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < entries.size(); ++i) AppendArray(out, i, entries[i].bytes);
    out += "} // namespace\n\nconst BuiltinFile BuiltinFiles[BuiltinFileCount] = {\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out += "    {\"" + entries[i].name + "\", File" + std::to_string(i) + ", " +
            std::to_string(entries[i].bytes.size()) + "},\n";
    }
    out += "};\n";
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 + static_cast<int>(BuiltinFileCount)) {
        std::fprintf(stderr, "usage: embed_files OUT.cpp NAME=PATH (%zu of them)\n", BuiltinFileCount);
        return 2;
    }
    std::vector<Entry> entries;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        std::size_t equals = arg.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::fprintf(stderr, "not NAME=PATH: %s\n", argv[i]);
            return 2;
        }
        std::optional<std::string> bytes = ReadHostFile(arg.substr(equals + 1));
        if (!bytes) return 1;
        entries.push_back({arg.substr(0, equals), std::move(*bytes)});
    }
    std::string source = MakeSource(entries);
    return WriteHostFile(argv[1], source.data(), source.size()) ? 0 : 1;
}
