// The four files the program carries, as embedded at build time from the
// tools' output (see tools/embed). ExtractFiles writes them into TempDir.
#pragma once

#include <cstddef>
#include <cstdint>

struct BuiltinFile {
    const char* name;
    const std::uint8_t* bytes;
    std::size_t size;
};

constexpr std::size_t BuiltinFileCount = 4;

// "module.tmp", "gus.mse", "font2.pcx" and "kule.vex", in the order in which
// they are written.
extern const BuiltinFile BuiltinFiles[BuiltinFileCount];
