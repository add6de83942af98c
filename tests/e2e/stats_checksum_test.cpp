// The --stats checksums are the same however the program computes them: on
// a thread of its own beside the frame loop, or in line with each present
// when it has one processor to run on.
#include <gtest/gtest.h>
#include <sched.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_demo.h"

namespace {

// The last word of every report line that has a checksum.
std::vector<std::string> ChecksumWords(const std::string& report)
{
    std::vector<std::string> words;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" checksum ") == std::string::npos) continue;
        words.push_back(line.substr(line.find_last_of(' ') + 1));
    }
    return words;
}

std::vector<std::string> ShowChecksums()
{
    ScratchDirectory dir;
    const DemoRun run =
        RunDemo({"--video=none", "--audio=none", "--clock=virtual:60", "--seed=2", "--stats", "-D", dir.path()}, "1");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ChecksumWords(run.err);
}

TEST(StatsChecksum, OneProcessorGivesTheChecksumsOfTwo)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor to run on: the checksum thread is not used";
    const std::vector<std::string> onThread = ShowChecksums();

    // The program inherits this thread's processors.
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const std::vector<std::string> inLine = ShowChecksums();
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);

    EXPECT_EQ(onThread.size(), 9u);
    EXPECT_EQ(inLine, onThread);
}

}  // namespace
