// A file that appears under its name only when it is whole: written beside
// it under a temporary name, which goes on every end of the program, and
// renamed at the end. The recording and the screenshots are made so.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/run_files.h"

class CompleteFile {
public:
    CompleteFile() = default;
    // The temporary file goes unless Complete gave it its name.
    ~CompleteFile();
    CompleteFile(const CompleteFile&) = delete;
    CompleteFile& operator=(const CompleteFile&) = delete;

    // Makes an empty file beside path, "NAME.KIND-XXXXXX" with NAME cut
    // short where the whole would not fit the directory, so that it can be
    // made wherever path's own name can, with the permissions an ordinary
    // new file gets. Its descriptor, open for writing, is the caller's to
    // close; -1 with errno set when it cannot be made.
    int Create(std::string_view path, std::string_view kind);
    // The temporary file's path; after a failed Create the pattern it was
    // to be made from, for the message.
    const std::string& TemporaryPath() const { return temporary_; }

    // Puts the file on the disk, then gives it its name: over a file of
    // that name, or with replace false failing with EEXIST and leaving
    // that file as it is. False with errno set; the temporary file stays
    // until Discard or the end of this object.
    bool Complete(bool replace = true);
    void Discard();

private:
    std::string path_;
    std::string temporary_;
    bool made_ = false;  // the temporary file is there
    std::optional<FileInProgress> inProgress_;
};
