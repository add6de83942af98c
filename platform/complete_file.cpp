#include "platform/complete_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr long FallbackNameMax = 255;

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The pattern for mkstemp: the base name kept as far as the directory's
// longest name leaves room for the suffix.
std::string TemporaryPattern(const std::string& path, std::string_view kind)
{
    // Built by appending: gcc 12 at -O3 sees a false overlap in "." + string.
    std::string suffix(1, '.');
    suffix.append(kind).append("-XXXXXX");
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    long nameMax = pathconf(DirectoryOf(path).c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = FallbackNameMax;
    const std::size_t room =
        static_cast<std::size_t>(nameMax) > suffix.size() ? static_cast<std::size_t>(nameMax) - suffix.size() : 0;
    const std::size_t kept = std::min(path.size() - nameStart, room);
    return path.substr(0, nameStart + kept) + suffix;
}

bool Sync(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    close(fd);
    errno = error;
    return synced;
}

// A rename that never replaces: renameat2 where the file system has it,
// else a second link and the first one gone.
bool RenameNew(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

CompleteFile::~CompleteFile()
{
    Discard();
}

int CompleteFile::Create(std::string_view path, std::string_view kind)
{
    Discard();
    path_ = path;
    temporary_ = TemporaryPattern(path_, kind);
    // The name is noted before a signal can end the program without it.
    inProgress_.emplace();
    const int fd = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        inProgress_.reset();
        errno = error;
        return -1;
    }
    inProgress_->Made(temporary_);
    made_ = true;
    // mkstemp makes the file private; the finished one is an ordinary file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

bool CompleteFile::Complete(bool replace)
{
    if (!made_) {
        errno = EBADF;
        return false;
    }
    if (!Sync(temporary_)) return false;
    if (replace ? std::rename(temporary_.c_str(), path_.c_str()) != 0 : !RenameNew(temporary_, path_)) return false;
    inProgress_.reset();
    made_ = false;
    return true;
}

void CompleteFile::Discard()
{
    if (!made_) return;
    unlink(temporary_.c_str());
    made_ = false;
    inProgress_.reset();
}
