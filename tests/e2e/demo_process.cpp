/*
 * Starts the demo with pipes on its standard input and output and lets a test drive it. Output is
 * gathered only while WaitForOutput or Wait runs, as both call ReadAvailable. A handle of -1 means
 * that pipe is closed, and an exitCode_ below 0 means the child has not been reaped.
 */
#include "demo_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) result.emplace_back(*entry);
    for (const std::string& change : changes) {
        // The name keeps its '=', so "DISPLAY=" does not also match "DISPLAY_X=1". A change that
        // is nothing but the name only removes; each change must contain an '='.
        const std::string name = change.substr(0, change.find('=') + 1);
        std::erase_if(result, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (change.size() > name.size()) result.push_back(change);
    }
    return result;
}

DemoProcess::DemoProcess(const DemoStart& start)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    // Everything that allocates is done before the fork, leaving the child only system calls.
    const std::vector<std::string> environment = MergedEnvironment(start.environment);
    std::vector<char*> argv{const_cast<char*>(DEMO_BINARY)};
    for (const std::string& a : start.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // The copies made by dup2 lack the close-on-exec flag, so they alone survive execve.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        for (int fd : start.closedHandles) close(fd);
        execve(DEMO_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held the child's writing end, reading would never reach the end of the
    // output.
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_fd_ = out[0];
    // A write to an ended child then returns an error, which Write handles, instead of killing the
    // test.
    signal(SIGPIPE, SIG_IGN);
}

DemoProcess::~DemoProcess()
{
    if (pid_ > 0 && exitCode_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0) close(in_);
    if (out_fd_ >= 0) close(out_fd_);
}

void DemoProcess::ReadAvailable(int timeoutMs)
{
    if (out_fd_ < 0) {
        // Only sleeps, so that Wait's loop does not spin once the output has ended.
        poll(nullptr, 0, timeoutMs);
        return;
    }
    pollfd fd{out_fd_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(out_fd_, buffer, sizeof buffer);
    if (n <= 0) {
        close(out_fd_);
        out_fd_ = -1;
        return;
    }
    out_.append(buffer, static_cast<std::size_t>(n));
}

bool DemoProcess::WaitForOutput(const std::string& text, double seconds)
{
    const auto start = Clock::now();
    while (out_.find(text) == std::string::npos) {
        if (out_fd_ < 0 || SecondsSince(start) > seconds) return false;
        ReadAvailable(50);
    }
    return true;
}

void DemoProcess::Write(const std::string& keys)
{
    if (in_ >= 0 && write(in_, keys.data(), keys.size()) < 0) {
        close(in_);
        in_ = -1;
    }
}

void DemoProcess::Signal(int signal)
{
    if (pid_ > 0 && exitCode_ < 0) kill(pid_, signal);
}

int DemoProcess::Wait(double seconds)
{
    const auto start = Clock::now();
    while (exitCode_ < 0 && pid_ > 0) {
        int status = 0;
        // Reading goes on between these polls, or a child with a full pipe would block and never
        // exit. An end by SIGKILL, signal 9, gives 137.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (SecondsSince(start) > seconds) return -1;
        ReadAvailable(20);
    }
    // Collects what is left in the pipe, for at most about two seconds, in case another process
    // still holds it open.
    const auto ended = Clock::now();
    while (out_fd_ >= 0 && SecondsSince(ended) < 2) ReadAvailable(50);
    return exitCode_;
}
