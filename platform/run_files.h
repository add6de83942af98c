// The files and the directory that belong to this run alone and go on every
// way out of it: the normal end, a fatal end, a lost window and the ending
// signals. Their paths are noted ahead, so that a signal handler removes
// them with unlink and rmdir alone.
#pragma once

#include <string_view>

// A file removed at the end of the run (up to eight are noted).
void RemoveFileAtEnd(std::string_view path);
// The run's own directory, removed last, once the noted files are gone.
void RemoveDirectoryAtEnd(std::string_view path);

// Holds the ending signals back while it lives (or until Release), so that
// a name is made and noted as one step: no moment leaves it unnoted.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
    void Release();

private:
    bool held_;
};

// A file being written: it goes if the program ends before FileWritten
// (up to four at a time). The ending signals are held from the start until
// its name is noted.
class FileInProgress {
public:
    ~FileInProgress();
    // The name was made: from now on it is removed on every end.
    void Made(std::string_view path);
    // In place under its final name: nothing to remove any more.
    void FileWritten();

private:
    EndingSignalsHeld held_;
    int slot_ = -1;
};

// Removes what was noted, only in the process that noted it. Only
// async-signal-safe calls.
void RemoveRunFilesNow();
