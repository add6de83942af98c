// The run's own files, noted as fixed-size paths so that removing them
// needs no allocation and no lock: a signal may come at any moment.
#include "platform/run_files.h"

#include <pthread.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/terminal.h"

namespace {

constexpr std::size_t PathRoom = 4096;
constexpr int FileSlots = 8;
// A recording and a screenshot's two pictures can be written at once.
constexpr int InProgressSlots = 4;

struct NotedPath {
    char path[PathRoom];
    volatile sig_atomic_t noted;
};

NotedPath Files[FileSlots];
NotedPath InProgress[InProgressSlots];
NotedPath Directory;
// A forked child inherits the notes; only the process that made them
// removes the files.
volatile pid_t NotingProcess = 0;

void RemoveAtExit()
{
    RemoveRunFilesNow();
}

void Note(NotedPath& slot, std::string_view path)
{
    // The longest path that fits is 4095 bytes plus its terminator; a longer one is not noted.
    if (path.size() >= PathRoom) return;
    // The flag goes down before the copy and up after it, and the fences keep the compiler from
    // moving the copy outside. A handler that interrupts this thread midway sees an unnoted slot,
    // never half a path.
    slot.noted = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(slot.path, path.data(), path.size());
    slot.path[path.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.noted = 1;
    // Only the first note finds 0 here, so the exit handler is registered once.
    if (NotingProcess == 0) std::atexit(RemoveAtExit);
    NotingProcess = getpid();
}

}  // namespace

void RemoveFileAtEnd(std::string_view path)
{
    // A path noted before takes no second slot; with all eight taken, a new one is left unnoted.
    for (NotedPath& slot : Files) {
        if (slot.noted && std::string_view(slot.path) == path) return;
    }
    for (NotedPath& slot : Files) {
        if (!slot.noted) {
            Note(slot, path);
            return;
        }
    }
}

void RemoveDirectoryAtEnd(std::string_view path)
{
    Note(Directory, path);
}

EndingSignalsHeld::EndingSignalsHeld() : held_(true)
{
    const sigset_t ending = EndingSignalSet();
    // The mask belongs to the calling thread, so Release must run on the same one.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}

EndingSignalsHeld::~EndingSignalsHeld()
{
    Release();
}

void EndingSignalsHeld::Release()
{
    // Made releases early and the destructor calls this again; the second call does nothing.
    if (!held_) return;
    held_ = false;
    const sigset_t ending = EndingSignalSet();
    pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
}

FileInProgress::~FileInProgress()
{
    FileWritten();
}

void FileInProgress::Made(std::string_view path)
{
    for (int i = 0; i < InProgressSlots && slot_ < 0; ++i) {
        if (!InProgress[i].noted) {
            slot_ = i;
            Note(InProgress[i], path);
        }
    }
    held_.Release();
}

void FileInProgress::FileWritten()
{
    if (slot_ < 0) return;
    InProgress[slot_].noted = 0;
    slot_ = -1;
}

void RemoveRunFilesNow()
{
    if (NotingProcess != getpid()) return;
    for (NotedPath& slot : InProgress) {
        if (slot.noted) unlink(slot.path);
    }
    for (NotedPath& slot : Files) {
        if (slot.noted) unlink(slot.path);
    }
    if (Directory.noted) rmdir(Directory.path);
}
