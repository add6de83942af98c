// Pages for the graphics tests: heap-held, filled with a value or with a
// pattern that differs between neighbouring offsets.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/page.h"
#include "platform/console.h"

inline std::unique_ptr<Page> FilledPage(std::uint8_t value)
{
    auto page = std::make_unique<Page>();
    page->bytes.fill(value);
    return page;
}

inline std::uint8_t PatternByte(std::uint32_t offset)
{
    return static_cast<std::uint8_t>(offset * 7 + offset / 251 + 3);
}

inline std::unique_ptr<Page> PatternPage()
{
    auto page = std::make_unique<Page>();
    for (std::uint32_t o = 0; o < PageBytes; ++o) page->bytes[o] = PatternByte(o);
    return page;
}

// Fatal ends write through the console; death tests match standard error.
inline void ConsoleToStderr()
{
    SetConsoleMirror(ConsoleMirror::Stream, 2);
}
