/*
 * Keeps one scratch file for the life of the process: the first write creates its directory, and
 * each later write truncates and refills the same file. The two path strings are shared by
 * creation, writing and removal at exit. A failure to create or write ends the process.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/console.h"
#include "platform/system.h"
#include "platform/timer.h"

namespace {

std::string& ScratchDirectory()
{
    static std::string directory;
    return directory;
}

std::string& ScratchPath()
{
    static std::string path;
    return path;
}

void RemoveScratch()
{
    unlink(ScratchPath().c_str());
    rmdir(ScratchDirectory().c_str());
}

void MakeScratch()
{
    // Memory-backed where there is /dev/shm: every input is one file write.
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/demo-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("demo-fuzz: scratch directory");
        std::abort();
    }
    ScratchDirectory() = pattern;
    ScratchPath() = pattern + "/input";
    // Registered after both path strings exist, so at exit it runs before their destructors and
    // can still read them.
    std::atexit(RemoveScratch);
}

}  // namespace

void StartQuietPlatform()
{
    SetConsoleMirror(ConsoleMirror::None, -1);
    UseVirtualClock(70);
    SetFreeMemory(std::numeric_limits<std::int32_t>::max());
}

const std::string& WriteScratchFile(const std::uint8_t* data, std::size_t size)
{
    if (ScratchPath().empty()) MakeScratch();
    const int fd = open(ScratchPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    // One write may take only part of the input, so the pointer and the remaining size advance by
    // n. Empty input skips the loop and leaves an empty file.
    while (written && size > 0) {
        const ssize_t n = write(fd, data, size);
        written = n > 0;
        if (written) {
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    if (fd < 0 || !written || close(fd) != 0) {
        std::perror("demo-fuzz: scratch file");
        std::abort();
    }
    return ScratchPath();
}
