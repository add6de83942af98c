// The keys a terminal sends as escape sequences, by name.
#include "platform/key_sequences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

std::optional<SequenceKey> Match(std::string_view bytes)
{
    const KeySequence* sequence = MatchKeySequence({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    if (sequence == nullptr) return std::nullopt;
    return sequence->key;
}

TEST(KeySequencesTest, TheTerminalsFormsByNameAndNothingElse)
{
    struct Case {
        std::string_view bytes;
        std::optional<SequenceKey> key;
    };
    const Case cases[] = {
        {"\x1b[20~", SequenceKey::F9},
        {"\x1b[20~x", SequenceKey::F9},  // what follows is not part of it
        {"\x1b[24~", SequenceKey::F12},
        {"\x1b[C", SequenceKey::Right},
        {"\x1bOC", SequenceKey::Right},
        {"\x1b[D", SequenceKey::Left},
        {"\x1b[6~", SequenceKey::PageDown},
        {"\x1b[5~", SequenceKey::PageUp},
        {"\x1b[H", SequenceKey::Home},
        {"\x1b[1~", SequenceKey::Home},
        // An ESC alone, a sequence cut short and other keys are none.
        {"\x1b", std::nullopt},
        {"\x1b[20", std::nullopt},
        {"\x1b[21~", std::nullopt},
        {"\x1bx", std::nullopt},
        {"x\x1b[20~", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Match(c.bytes), c.key) << "bytes of length " << c.bytes.size() << " after ESC: " << c.bytes.substr(1);
    }
}

}  // namespace
