// The whole show on the virtual clock against the frame checksums recorded
// from the program before any of its inner loops were made faster: every
// effect's frames must stay byte for byte what they were, palette included.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "run_demo.h"

namespace {

// One run's settings and the checksums it must reproduce. Both settings matter: the same seed at
// 70 and at 60 frames a second has different checksums throughout.
struct RecordedShow {
    int seed;
    int fps;
    std::array<const char*, 9> checksums;  // in the order the effects play
};

// Spelled as the report spells them and in playing order, since the test compares name and
// checksum by the same index.
const char* const Effects[9] = {"glowing title",   "logo zoom",      "credits",        "sector tunnel", "twisting tube",
                                "voxel landscape", "breathing tube", "diamond tunnel", "3d object"};

const RecordedShow Shows[] = {
    {1,
     70,
     {"a9b6c286b368f51a", "f5bb9920cb00bde6", "458b1ca8e64cba0f", "8f9ba4bf76d0ae52", "5221da6b6ecd01f4",
      "33d711966b0b8e40", "73aba6ad79f1eaaf", "34ba340a8774deb0", "c41e176ab521ecb7"}},
    {1,
     60,
     {"6a9a35db7a81602e", "4b9496e516900ade", "e1a3bb97a227cd66", "4997a29cff47b072", "1939756514f0ec22",
      "c4e64f733ed25eb3", "45c45c9d4a52ed32", "64432d656d5cd053", "a810a556fcf9cf76"}},
    {2,
     70,
     {"7f854cbf38d52dfb", "1da702c87b8820cb", "572480e6044677cd", "610a3eabd1bb335a", "d6c76018c1c0ef0c",
      "cba8159e9074995e", "9146c39f9d29f8ae", "0eca0ac132bdb3d8", "5a0478608b35c903"}},
    {2,
     60,
     {"34aac79315b4d70f", "34326987e6d6d7b0", "e51b1f7e6563ea25", "267ec9306625445a", "b5c9b5dc1f1ee390",
      "9a13356d98d2cdee", "7e9f77e0364105af", "950eb020c82ddd02", "a1aafbb96b82fbfd"}},
    {3,
     70,
     {"9a5af0d13263effc", "06e0dc60652788ad", "03fe82ba63592765", "f652278dd9308692", "8a21e09a56b9ef9f",
      "46d079a36c9b1e53", "e62a5140d7326a43", "2e491cc979f712be", "821bc38ac58cfc22"}},
    {3,
     60,
     {"43776c3ad3462c92", "8c3d3358be9e2956", "2a05bbdac8213d98", "195a844aab44c000", "2d0eb3d090e7af22",
      "033fe293e239d387", "72f27b03cdb83c29", "5354779f36fd97ef", "81c657f2b345aca3"}},
};

// (effect, checksum) for every line of the --stats report: the effect's
// name at the start of the line, its checksum the line's last word.
std::vector<std::pair<std::string, std::string>> Checksums(const std::string& report)
{
    std::vector<std::pair<std::string, std::string>> result;
    // Single spaces may stand within a name and two spaces end it, so "logo zoom" stays whole. The
    // word boundary keeps the last 16 digits of a longer number from passing as a checksum. Lines
    // of another shape are skipped.
    const std::regex line("^([a-z0-9]+(?: [a-z0-9]+)*)  .*\\b([0-9a-f]{16})[ \t]*$", std::regex::multiline);
    for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it) {
        result.emplace_back((*it)[1].str(), (*it)[2].str());
    }
    return result;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordedShow. A failure then names the run, such as "seed 2 at 60 fps".
void PrintTo(const RecordedShow& show, std::ostream* os)
{
    *os << "seed " << show.seed << " at " << show.fps << " fps";
}

class FrameChecksum : public testing::TestWithParam<RecordedShow> {};

TEST_P(FrameChecksum, EveryEffectShowsTheRecordedFrames)
{
    const RecordedShow& show = GetParam();
    ScratchDirectory dir;
    // The seed and the virtual clock make the run repeatable, whatever the machine's speed. The
    // "1" is the input that answers the sound card menu.
    const DemoRun run = RunDemo({"--video=none", "--audio=none", "--clock=virtual:" + std::to_string(show.fps),
                                 "--seed=" + std::to_string(show.seed), "--stats", "-D", dir.path()},
                                "1");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto seen = Checksums(run.err);
    // Has to be an ASSERT: the loop uses each line's position to index two arrays of nine, and a
    // tenth line would read past their ends.
    ASSERT_EQ(seen.size(), 9u) << run.err;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Checking the name as well tells a changed order of effects from changed frames.
        EXPECT_EQ(seen[i].first, Effects[i]);
        EXPECT_EQ(seen[i].second, show.checksums[i]) << Effects[i];
    }
}

// Each entry in Shows becomes a test of its own with a full run of the program, so one failing
// does not hide the others.
INSTANTIATE_TEST_SUITE_P(RecordedShows, FrameChecksum, testing::ValuesIn(Shows),
                         [](const testing::TestParamInfo<RecordedShow>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique: seed 1 at 70 gives Seed1At70Fps, so no pair of seed and
                             // rate may appear twice in Shows.
                             return "Seed" + std::to_string(info.param.seed) + "At" + std::to_string(info.param.fps) +
                                 "Fps";
                         });

}  // namespace
