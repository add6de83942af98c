// Whole runs of the binary on the virtual clock: the stages in order, the
// title's length on the music, keys that cut it short, repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "driver/builtin_data.h"
#include "run_demo.h"

namespace {

constexpr int Fps = 70;

std::vector<std::string> Headless(const std::string& dir)
{
    return {"--video=none", "--audio=none", "--clock=virtual", "--seed=1", "--stats", "-D", dir};
}

// Frames of one effect in the --stats report, or -1.
long FramesOf(const std::string& report, const std::string& effect)
{
    std::smatch match;
    if (!std::regex_search(report, match, std::regex(effect + " +([0-9]+) frames"))) return -1;
    return std::stol(match[1]);
}

std::vector<std::string> ChecksumLines(const std::string& report)
{
    std::vector<std::string> lines;
    std::regex line("([a-z ]+?) +([0-9]+) frames.*checksum ([0-9a-f]+)");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it) {
        lines.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
    }
    return lines;
}

// As a plain stream: the first line fills the console's row, which on a
// terminal leaves one more blank row; a stream just ends the line.
const char* const EndScreen =
    "Kalvern Gravospline 32VaRe                                            Lumina-K77\n"
    "\n\n"
    "32VaRe Kalvern bug at E019:1234    (ai ai ai)\n"
    "\n"
    "Debug information:\n"
    "x = 2\n"
    "32 VaRe overflow\n"
    "\n\n";

TEST(Sequence, WithoutSoundEveryStageRunsOnceAndOnlyTheModuleStays)
{
    ScratchDirectory dir;
    DemoRun run = RunDemo(Headless(dir.path()), "7");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string& out = run.out;
    std::size_t banner = out.find("Vortan PI-mode V3.1415\n7\n");
    std::size_t detection = out.find("Yo FaNzY machine has been DeTecTeD: ");
    std::size_t bar = out.find("32vare inflation [");
    std::size_t menu = out.find(" Select Your 32VaRe Sound Card: \n");
    std::size_t end = out.find(EndScreen);
    EXPECT_EQ(banner, 0u) << out;
    EXPECT_NE(detection, std::string::npos);
    EXPECT_LT(detection, bar);
    EXPECT_LT(bar, menu);
    EXPECT_NE(end, std::string::npos) << out;
    EXPECT_LT(menu, end);
    // One frame of each effect: the logo zoom and the credits run three
    // times, so fifteen frames in all.
    const std::pair<const char*, long> frames[] = {
        {"glowing title", 1},  {"logo zoom", 3},      {"credits", 3},
        {"sector tunnel", 1},  {"twisting tube", 1},  {"voxel landscape", 1},
        {"breathing tube", 1}, {"diamond tunnel", 1}, {"3d object", 1},
    };
    for (auto [effect, count] : frames) EXPECT_EQ(FramesOf(run.err, effect), count) << effect << "\n" << run.err;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"module.tmp"});
}

TEST(Sequence, OnTheRealClockWithoutSoundTheRunIsJustAsShort)
{
    ScratchDirectory dir;
    DemoRun run = RunDemo({"--video=none", "--audio=none", "--seed=1", "-D", dir.path()}, "7");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(" Select Your 32VaRe Sound Card: \n"), std::string::npos);
    EXPECT_NE(run.out.find(EndScreen), std::string::npos) << run.out;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"module.tmp"});
}

TEST(Sequence, WithoutExtendedMemoryTheFirstPushEndsTheRunQuietly)
{
    ScratchDirectory dir;
    std::vector<std::string> arguments = Headless(dir.path());
    arguments.push_back("--xms=0");
    DemoRun run = RunDemo(arguments, "7");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::size_t bar = run.out.find("32vare inflation [");
    const std::size_t fatal = run.out.find("Yo XmS isn't feeling very well (ai ai ai)\n...\n");
    EXPECT_NE(bar, std::string::npos) << run.out;
    EXPECT_NE(fatal, std::string::npos) << run.out;
    EXPECT_LT(bar, fatal);
    EXPECT_EQ(run.out.find("Select Your 32VaRe Sound Card"), std::string::npos) << "nothing after the fatal end";
}

TEST(Sequence, TitlePlaysUntilTheMusicPassesOrderOne)
{
    ScratchDirectory dir;
    DemoRun run = RunDemo(Headless(dir.path()), "1");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    // The title ends on the first frame shown once order 2 has begun:
    // 128 rows of speed ticks at 2.5 / BPM seconds a tick.
    const std::uint8_t* module = BuiltinFiles[0].bytes;
    ASSERT_GT(BuiltinFiles[0].size, 157u);
    const double speed = module[114], bpm = module[115];
    const double orderTwo = 128 * speed * 2.5 / bpm;
    const long expected = static_cast<long>(std::ceil(orderTwo * Fps));
    long frames = FramesOf(run.err, "glowing title");
    EXPECT_GE(frames, expected) << run.err;
    EXPECT_LE(frames, expected + 1) << run.err;
    EXPECT_TRUE(dir.Files().empty()) << "the module is deleted once loaded, the rest at the end";
    EXPECT_NE(run.out.find(EndScreen), std::string::npos);
}

TEST(Sequence, KeyLeftWaitingAfterTheMenuEndsTheTitleAfterOneFrame)
{
    ScratchDirectory dir;
    DemoRun run = RunDemo(Headless(dir.path()), "17");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(FramesOf(run.err, "glowing title"), 1) << run.err;
    EXPECT_TRUE(dir.Files().empty());
}

TEST(Sequence, SameSeedOnTheVirtualClockShowsTheSameFrames)
{
    // The whole song, at 20 frames a second to keep the three runs short.
    auto arguments = [](const ScratchDirectory& dir, const char* seed) {
        std::vector<std::string> all = Headless(dir.path());
        all[2] = "--clock=virtual:20";
        all[3] = seed;
        return all;
    };
    ScratchDirectory first, second, other;
    std::vector<std::string> a = ChecksumLines(RunDemo(arguments(first, "--seed=1"), "1").err);
    std::vector<std::string> b = ChecksumLines(RunDemo(arguments(second, "--seed=1"), "1").err);
    ASSERT_EQ(a.size(), 9u) << "every effect plays";
    EXPECT_EQ(a, b);

    // The seed reaches the pictures: they differ with another one.
    std::vector<std::string> c = ChecksumLines(RunDemo(arguments(other, "--seed=2"), "1").err);
    ASSERT_EQ(c.size(), a.size());
    EXPECT_NE(c, a);
}

}  // namespace
