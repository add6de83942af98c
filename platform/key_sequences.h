// The keys a terminal sends as escape sequences, by name, from one table:
// the keys the window and the page take besides the program's own (F9,
// F12, and the navigation keys). Only platform/ and its tests use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

enum class SequenceKey { F9, F12, Right, Left, PageDown, PageUp, Home };

struct KeySequence {
    std::string_view bytes;
    SequenceKey key;
};

// xterm's forms and the application-cursor forms; what a terminal sends for
// Home varies the most.
inline constexpr KeySequence KeySequences[] = {
    {"\x1b[20~", SequenceKey::F9},      {"\x1b[24~", SequenceKey::F12},   {"\x1b[C", SequenceKey::Right},
    {"\x1bOC", SequenceKey::Right},     {"\x1b[D", SequenceKey::Left},    {"\x1bOD", SequenceKey::Left},
    {"\x1b[6~", SequenceKey::PageDown}, {"\x1b[5~", SequenceKey::PageUp}, {"\x1b[H", SequenceKey::Home},
    {"\x1bOH", SequenceKey::Home},      {"\x1b[1~", SequenceKey::Home},   {"\x1b[7~", SequenceKey::Home},
};

// The sequence that bytes start with; nullptr when they start with none.
// The keyboard gives only bytes that were read together, so that an ESC
// that came alone stays the Escape key.
const KeySequence* MatchKeySequence(std::span<const std::uint8_t> bytes);
