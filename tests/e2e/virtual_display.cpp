/*
 * Starts Xvfb in a child process and reads its display number through a pipe. The object counts as
 * running only once a number has arrived; a child that sends none is killed and reaped in the
 * constructor. The destructor ends the server through Kill, which does nothing the second time.
 */
#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

VirtualDisplay::VirtualDisplay()
{
    int number[2];
    if (pipe2(number, O_CLOEXEC) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        // -displayfd: the server takes a free display and writes its number.
        dup2(number[1], 3);
        // When the pipe's write end is already 3, dup2 changes nothing and close-on-exec stays
        // set.
        fcntl(3, F_SETFD, 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy closed, a child that dies gives end of file at once.
    close(number[1]);
    std::string digits;
    pollfd fd{number[0], POLLIN, 0};
    while (pid > 0 && poll(&fd, 1, 10000) > 0) {
        char c;
        if (read(number[0], &c, 1) != 1 || c == '\n') break;
        digits += c;
    }
    close(number[0]);
    if (pid < 0) return;
    if (digits.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return;
    }
    pid_ = pid;
    name_ = ":" + digits;
}

VirtualDisplay::~VirtualDisplay()
{
    Kill();
}

void VirtualDisplay::Kill()
{
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
