// What can be recorded, checked before anything runs.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/complete_file.h"
#include "platform/recorder.h"
#include "platform/recorder/recording_format.h"

namespace {

std::string Quoted(std::string_view file)
{
    // Appended piece by piece: gcc 12 at -O3 sees a false overlap in
    // "literal" + std::string.
    std::string quoted = "\"";
    quoted += file;
    quoted += '"';
    return quoted;
}

}  // namespace

std::string SupportedRecordingFormats()
{
    std::vector<std::string> names;
    for (const RecordingFormat& format : RecordingFormats()) {
        if (FormatAvailable(format)) {
            names.push_back(std::string(format.extension) + " (" + std::string(format.description) + ")");
        }
    }
    if (names.empty()) return "none";
    std::string text = names.front();
    for (std::size_t i = 1; i < names.size(); ++i) text += (i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

std::string RecordingRefusal(std::string_view file, std::uint32_t width, std::uint32_t height, bool sizeGiven,
                             Look look)
{
    const std::string refused = "cannot record to " + Quoted(file) + ": ";
    const RecordingFormat* format = FindRecordingFormat(file);
    if (format == nullptr) return refused + "the name must end in " + SupportedRecordingFormats();
    if (!FormatAvailable(*format)) {
        return refused + "the installed FFmpeg libraries lack " + std::string(format->description) +
            "; they can record " + SupportedRecordingFormats();
    }
    const auto onlyWidth = static_cast<std::uint32_t>(format->onlyWidth);
    const auto onlyHeight = static_cast<std::uint32_t>(format->onlyHeight);
    if (sizeGiven && onlyWidth != 0 && (width != onlyWidth || height != onlyHeight)) {
        const std::string size = std::to_string(onlyWidth) + "x" + std::to_string(onlyHeight);
        return refused + std::string(format->extension) + " keeps the frames as made, at " + size +
            " only; leave out --record-size or give --record-size=" + size;
    }
    // The archive holds indices and their palette, which have no look.
    if (look != Look::Sharp && onlyWidth != 0) {
        return refused + std::string(format->extension) + " keeps the frames as made and takes no --look; record to " +
            ".mkv, .mp4 or .webm for the monitor's picture";
    }
    struct stat status {};
    if (stat(std::string(file).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return refused + "it is a directory";
    }
    // The directory must take a new file: the recording's own temporary
    // file is made beside FILE and gone again.
    CompleteFile probe;
    const int fd = probe.Create(file, "recording");
    if (fd < 0) return refused + std::strerror(errno);
    close(fd);
    return {};
}
