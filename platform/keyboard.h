// One key queue, fed by the window and by standard input.
#pragma once

#include <cstdint>

#include "platform/key_sequences.h"

constexpr std::uint8_t KeyEscape = 27;

// True while a key waits; does not remove it.
bool KeyHit();
// Waits for a key and removes it. At the end of standard input, with the
// queue empty and no window to type into, returns KeyEscape.
std::uint8_t GetKey();
// The window's key presses and its close button come in here.
void PushKey(std::uint8_t key);
// While set, a key sequence read from standard input (F9, F12, ...) goes
// to handler first; the ones it takes (true) are no key presses, the others
// come into the queue byte by byte as before. nullptr: none.
void SetKeySequenceHandler(bool (*handler)(SequenceKey key));
// What standard input holds, into the queue (the viewer's keys to theirs)
// without waiting: the window's pause, which reads no other keys, asks.
void TakeTypedKeys();
