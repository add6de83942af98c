/*
 * Starts the demo binary as a child process with its three standard streams on pipes, feeds it the
 * input, gathers both outputs until they end, and turns the wait status into an exit code. The
 * child's variables are built before the fork, so that the child only has to redirect its streams
 * and execute. One poll loop reads both outputs side by side: a child that fills one pipe is not
 * left waiting while the other is read. The scratch directory gives a test a place of its own for
 * the files that the program leaves.
 */
#include "run_demo.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace {

std::vector<std::string> Environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) result.emplace_back(*entry);
    for (const std::string& change : extra) {
        std::string name = change.substr(0, change.find('=') + 1);
        // The name keeps its "=", so "DISPLAY=" drops DISPLAY=:0 but not a longer name that starts
        // the same way.
        std::erase_if(result, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (change.size() > name.size()) result.push_back(change);
    }
    return result;
}

}  // namespace

DemoRun RunDemo(const std::vector<std::string>& arguments, const std::string& input,
                const std::vector<std::string>& extraEnvironment)
{
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) return {};
    std::vector<std::string> environment = Environment(extraEnvironment);
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // Holding a copy of in[1], the child would never see the end of its own input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> argv{const_cast<char*>(DEMO_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(DEMO_BINARY, argv.data(), envp.data());
        // Reached only when execve fails. _exit leaves out the exit handlers and stream buffers
        // copied from the test process.
        _exit(127);
    }
    close(in[0]);
    // While the parent holds a write end, read never returns 0 on that pipe and the loop below
    // would not end.
    close(out[1]);
    close(err[1]);
    // A child that ends without reading its input then makes write fail, where the signal would
    // end the tests.
    signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    if (input.empty()) close(in[1]);
    DemoRun run;
    // poll passes over a negative descriptor; that is how a finished pipe leaves the set.
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {input.empty() ? -1 : in[1], POLLOUT, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 3, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n <= 0 || written == input.size()) {
                close(in[1]);
                fds[2].fd = -1;
            }
        }
    }
    if (fds[2].fd >= 0) close(in[1]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by SIGTERM (15) gives 143, the number a shell would report.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

ScratchDirectory::ScratchDirectory()
{
    char pattern[] = "/tmp/demo-e2e-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::Files() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    // The directory iterator promises no order, and tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}
