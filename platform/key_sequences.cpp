/*
 * Matches the front of the input against the key table, first entry first.
 */
#include "platform/key_sequences.h"

#include <algorithm>

const KeySequence* MatchKeySequence(std::span<const std::uint8_t> bytes)
{
    for (const KeySequence& sequence : KeySequences) {
        const std::string_view s = sequence.bytes;
        // The size test guards std::equal, which would otherwise read past a short input.
        if (bytes.size() >= s.size() && std::equal(s.begin(), s.end(), bytes.begin(), [](char a, std::uint8_t b) {
                return static_cast<std::uint8_t>(a) == b;
            })) {
            return &sequence;
        }
    }
    return nullptr;
}
