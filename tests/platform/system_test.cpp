// The one random generator and the time-of-day seed.
#include "platform/system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <vector>

namespace {

// Restarts the generator from seed and returns count numbers drawn with limit n, so a sequence
// does not depend on what was drawn before it.
std::vector<std::uint32_t> Draws(std::uint32_t seed, std::uint32_t n, int count)
{
    Randomize(seed);
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < count; ++i) draws.push_back(Random(n));
    return draws;
}

TEST(RandomTest, ASeedGivesTheSameNumbersEveryTime)
{
    EXPECT_EQ(Draws(1, 1000, 50), Draws(1, 1000, 50));
    EXPECT_NE(Draws(1, 1000, 50), Draws(2, 1000, 50));
}

TEST(RandomTest, NumbersAreUniformBelowTheLimit)
{
    Randomize(12345);
    std::array<int, 7> counts{};
    for (int i = 0; i < 70000; ++i) {
        const std::uint32_t value = Random(7);
        // An assertion that stops the test, because a value of 7 would be counted past the end of
        // the seven counters.
        ASSERT_LT(value, 7u);
        ++counts[value];
    }
    // 70000 draws over 7 values give 10000 each on average. The standard deviation is about 93, so
    // 500 leaves room for more than five of them.
    for (int count : counts) EXPECT_NEAR(count, 10000, 500);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random(1), 0u);
    bool sawTop = false;
    // The range from 3900000000 up is a fortieth of the limit, so 1000 draws should land there
    // about 25 times.
    for (int i = 0; i < 1000; ++i) sawTop = sawTop || Random(4000000000u) >= 3900000000u;
    EXPECT_TRUE(sawTop) << "large limits reach their top";
}

TEST(TimeOfDayTest, SeedIsHundredthsOfASecondSinceMidnight)
{
    EXPECT_LT(TimeOfDaySeed(), 24u * 3600 * 100);
}

}  // namespace

namespace {

// In a child with the given handles closed: after the reopen, the next file
// opened gets a number above the three, and each of them is /dev/null.
TEST(StandardHandlesTest, ClosedOnesAreOpenedOnDevNullBeforeAnyOtherFile)
{
    const std::vector<std::vector<int>> closings = {{0}, {1}, {2}, {0, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : closings) {
        const pid_t child = fork();
        if (child == 0) {
            for (int fd : closed) close(fd);
            ReopenClosedStandardHandles();
            // open takes the lowest free number, so a result of 0, 1 or 2 means a standard handle
            // was still closed. A failed open, -1, also ends in exit code 1.
            const int next = open("/dev/zero", O_RDONLY);
            if (next <= STDERR_FILENO) _exit(1);
            struct stat null {};
            stat("/dev/null", &null);
            for (int fd : closed) {
                // st_rdev names the device behind a special file, so equal values mean the handle
                // is the null device.
                struct stat handle {};
                if (fstat(fd, &handle) != 0 || handle.st_rdev != null.st_rdev) _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << closed.size() << " closed, first " << closed[0];
    }
}

}  // namespace
