// The built demo binary as a child the test talks to while it runs: keys
// written when the test likes, its output waited for, signals sent to it.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

struct DemoStart {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;  // "NAME=value"; "NAME=" removes NAME
    std::vector<int> closedHandles;  // of 0, 1, 2: closed in the child
};

class DemoProcess {
public:
    explicit DemoProcess(const DemoStart& start);
    ~DemoProcess();  // kills the child if it still runs
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    // True once standard output holds the text; false after the timeout or
    // when the output ends first.
    bool WaitForOutput(const std::string& text, double seconds);
    void Write(const std::string& keys);
    void Signal(int signal);
    // The exit code (128 + signal for a signal's end), or -1 when it still
    // runs after the timeout.
    int Wait(double seconds);
    const std::string& Output() const { return out_; }

private:
    void ReadAvailable(int timeoutMs);
    pid_t pid_ = -1;
    int in_ = -1;
    int out_fd_ = -1;
    std::string out_;
    int exitCode_ = -1;
};

// Environment entries with the test's own environment as the base.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes);
