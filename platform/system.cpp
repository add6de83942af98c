// Free memory, the time of day and the program's one random generator.
#include "platform/system.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>
#include <random>

namespace {

// What a DOS program of this size had left of its 640 KB for the heap.
constexpr std::int32_t DefaultFreeMemory = 400000;

std::int32_t& FreeBytes()
{
    static std::int32_t bytes = DefaultFreeMemory;
    return bytes;
}

// mt19937's output is fixed by the C++ standard, so a seed gives the same
// numbers with every compiler and library.
std::mt19937& Generator()
{
    static std::mt19937 generator;
    return generator;
}

}  // namespace

void ReopenClosedStandardHandles()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one: the ones below are open.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

std::int32_t FreeMemory()
{
    return FreeBytes();
}

void SetFreeMemory(std::int32_t bytes)
{
    FreeBytes() = bytes;
}

std::uint32_t TimeOfDaySeed()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    const std::uint32_t seconds = static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    return seconds * 100 + static_cast<std::uint32_t>(now.tv_usec / 10000);
}

void Randomize(std::uint32_t seed)
{
    Generator().seed(seed);
}

// Scaling a 32-bit draw by n keeps every value within 1 / 2^32 of uniform,
// and unlike std::uniform_int_distribution it is the same everywhere.
std::uint32_t Random(std::uint32_t n)
{
    const std::uint64_t draw = Generator()();
    return static_cast<std::uint32_t>((draw * n) >> 32);
}

std::mt19937 RandomPlace()
{
    return Generator();
}

void SetRandomPlace(const std::mt19937& place)
{
    Generator() = place;
}
