// File operations on the host. Names are found without regard to case:
// an exact match first, then a case-insensitive match of the last part of
// the name in its directory (the directories themselves must match exactly).
// Failures of the *OrHalt forms end the program through RuntimeError.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The directory separator that TempDir ends with.
constexpr char PathSeparator = '/';

// The existing file that a name denotes, or the name itself if none does.
std::string ResolveFileName(std::string_view name);

// True when the file can be opened for reading and the name is not empty.
// Files are opened without waiting, and a name that holds something other
// than a regular file or a directory (a FIFO, a device, a socket) ends the
// program with runtime error 22 (EINVAL) instead of blocking it.
bool FileExists(std::string_view name);

// Creates the file only if no file of that name exists, then deletes it.
enum class ProbeResult { Created, AlreadyThere, Failed };
ProbeResult ProbeFile(std::string_view name);

// Replaces the file with exactly these bytes: written beside it, then
// renamed over the name, so a link planted at the name is never followed.
void WriteWholeFileOrHalt(std::string_view name, const std::uint8_t* bytes, std::size_t size);

// Deletes the file; false when it could not be deleted.
bool DeleteFile(std::string_view name);
void DeleteFileOrHalt(std::string_view name);

// A file open for reading in blocks.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when it cannot be opened or is a directory; the rule of
    // FileExists for what is not a regular file.
    bool Open(std::string_view name);
    void OpenOrHalt(std::string_view name);
    std::uint32_t SizeOrHalt();
    // Reads up to size bytes; returns how many came (fewer at the end).
    std::size_t ReadOrHalt(void* into, std::size_t size);
    // Reads exactly size bytes; a short read is runtime error 100.
    void ReadExactOrHalt(void* into, std::size_t size);
    void SeekOrHalt(std::uint32_t offset);
    bool AtEnd();
    void CloseOrHalt();
    std::FILE* Handle() { return file_; }
    const std::string& Path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};
