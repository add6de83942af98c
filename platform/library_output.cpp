/*
 * Keeps duplicates of descriptors 1 and 2 while both point at /dev/null, then copies them back in
 * End.
 */
#include "platform/library_output.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

LibraryOutputDropped::LibraryOutputDropped()
{
    // What the C library holds back is the program's own text, not theirs.
    std::fflush(stdout);
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    for (int i = 0; i < 2; ++i) {
        const int fd = STDOUT_FILENO + i;
        saved_[i] = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (saved_[i] >= 0) dup2(null, fd);
    }
    close(null);
}

LibraryOutputDropped::~LibraryOutputDropped()
{
    End();
}

void LibraryOutputDropped::End()
{
    // Text buffered meanwhile must go to /dev/null before the descriptors come back.
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < 2; ++i) {
        if (saved_[i] < 0) continue;
        dup2(saved_[i], STDOUT_FILENO + i);
        close(saved_[i]);
        // Makes a second End, such as the destructor's, do nothing.
        saved_[i] = -1;
    }
}
