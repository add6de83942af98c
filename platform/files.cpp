// Files on the host, found without regard to case as on the PC, written by
// rename so that nothing planted at a name is ever written through.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/halt.h"
#include "platform/run_files.h"

namespace {

struct SplitName {
    std::string directory;  // "" for the current directory, else ends with '/'
    std::string last;
};

SplitName Split(std::string_view name)
{
    const std::size_t slash = name.rfind(PathSeparator);
    if (slash == std::string_view::npos) return {"", std::string(name)};
    return {std::string(name.substr(0, slash + 1)), std::string(name.substr(slash + 1))};
}

bool NameExists(const std::string& name)
{
    struct stat info {};
    return lstat(name.c_str(), &info) == 0;
}

mode_t CreationMode()
{
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Opens a file for reading without waiting: a FIFO or a device put in
// place of a file would block the open or every read after it. A directory
// is no file (EISDIR); anything else that is not a regular file ends the
// program with its runtime error.
int OpenForReading(const std::string& path)
{
    // Refused before the open too, which may have effects of its own on a
    // device.
    struct stat named {};
    if (stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
        RuntimeError(EINVAL, path);
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    const int statError = fstat(fd, &info) != 0 ? errno : 0;
    if (statError != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        if (statError == 0 && !S_ISDIR(info.st_mode)) RuntimeError(EINVAL, path);
        errno = statError != 0 ? statError : EISDIR;
        return -1;
    }
    // A regular file never blocks; the flag only mattered for the open.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::string ResolveFileName(std::string_view name)
{
    std::string exact(name);
    if (name.empty() || NameExists(exact)) return exact;
    SplitName split = Split(name);
    if (split.last.empty()) return exact;
    DIR* directory = opendir(split.directory.empty() ? "." : split.directory.c_str());
    if (directory == nullptr) return exact;
    // Of several names that differ only in case, the first in byte order
    // wins, so the choice does not depend on the directory's order.
    std::vector<std::string> matches;
    while (const dirent* entry = readdir(directory)) {
        if (strcasecmp(entry->d_name, split.last.c_str()) == 0) matches.emplace_back(entry->d_name);
    }
    closedir(directory);
    if (matches.empty()) return exact;
    return split.directory + *std::min_element(matches.begin(), matches.end());
}

bool FileExists(std::string_view name)
{
    if (name.empty()) return false;
    const int fd = OpenForReading(ResolveFileName(name));
    if (fd < 0) return false;
    close(fd);
    return true;
}

ProbeResult ProbeFile(std::string_view name)
{
    if (name.empty()) return ProbeResult::Failed;
    const std::string path = ResolveFileName(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, CreationMode());
    if (fd < 0) return errno == EEXIST ? ProbeResult::AlreadyThere : ProbeResult::Failed;
    close(fd);
    return unlink(path.c_str()) == 0 ? ProbeResult::Created : ProbeResult::Failed;
}

void WriteWholeFileOrHalt(std::string_view name, const std::uint8_t* bytes, std::size_t size)
{
    const std::string target = ResolveFileName(name);
    const SplitName split = Split(target);
    // mkstemp creates the new file exclusively, so a link planted under the
    // temporary name is refused too.
    std::string temporary = split.directory + "." + split.last + ".XXXXXX";
    FileInProgress inProgress;
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) RuntimeError(errno, target);
    inProgress.Made(temporary);
    const bool written = fchmod(fd, CreationMode()) == 0 && WriteAll(fd, bytes, size) && fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    const int closeError = errno;
    if (!written || !closed || rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = !written ? writeError : !closed ? closeError : errno;
        unlink(temporary.c_str());
        RuntimeError(error, target);
    }
    inProgress.FileWritten();
}

bool DeleteFile(std::string_view name)
{
    return !name.empty() && unlink(ResolveFileName(name).c_str()) == 0;
}

void DeleteFileOrHalt(std::string_view name)
{
    const std::string path = ResolveFileName(name);
    if (unlink(path.c_str()) != 0) RuntimeError(errno, path);
}

InputFile::~InputFile()
{
    if (file_ != nullptr) std::fclose(file_);
}

bool InputFile::Open(std::string_view name)
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (name.empty()) {
        errno = ENOENT;
        return false;
    }
    path_ = ResolveFileName(name);
    const int fd = OpenForReading(path_);
    if (fd < 0) return false;
    file_ = fdopen(fd, "rb");
    if (file_ == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    return true;
}

void InputFile::OpenOrHalt(std::string_view name)
{
    if (!Open(name)) RuntimeError(errno, path_.empty() ? std::string(name) : path_);
}

std::uint32_t InputFile::SizeOrHalt()
{
    struct stat info {};
    if (file_ == nullptr) RuntimeError(EBADF, path_);
    if (fstat(fileno(file_), &info) != 0) RuntimeError(errno, path_);
    return static_cast<std::uint32_t>(info.st_size);
}

std::size_t InputFile::ReadOrHalt(void* into, std::size_t size)
{
    if (file_ == nullptr) RuntimeError(EBADF, path_);
    const std::size_t got = std::fread(into, 1, size, file_);
    if (got < size && std::ferror(file_)) RuntimeError(errno != 0 ? errno : EIO, path_);
    return got;
}

void InputFile::ReadExactOrHalt(void* into, std::size_t size)
{
    if (ReadOrHalt(into, size) != size) RuntimeError(ShortReadError, path_);
}

void InputFile::SeekOrHalt(std::uint32_t offset)
{
    if (file_ == nullptr) RuntimeError(EBADF, path_);
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) RuntimeError(errno, path_);
}

bool InputFile::AtEnd()
{
    if (file_ == nullptr) return true;
    struct stat info {};
    const long at = std::ftell(file_);
    return fstat(fileno(file_), &info) != 0 || at < 0 || at >= info.st_size;
}

void InputFile::CloseOrHalt()
{
    if (file_ == nullptr) RuntimeError(EBADF, path_);
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) RuntimeError(errno, path_);
}
