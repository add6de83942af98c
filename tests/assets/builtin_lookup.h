// Finding one of the embedded files by name, for the asset tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/builtin_data.h"

inline const BuiltinFile* FindBuiltin(std::string_view name)
{
    for (const BuiltinFile& file : BuiltinFiles) {
        if (name == file.name) return &file;
    }
    return nullptr;
}

// The file's bytes, or none when there is no such file.
inline std::vector<std::uint8_t> BuiltinBytes(std::string_view name)
{
    const BuiltinFile* file = FindBuiltin(name);
    if (!file) return {};
    return {file->bytes, file->bytes + file->size};
}
