// An X server of the test's own (Xvfb on the first free display number),
// for runs with a window; it can be taken away while the demo uses it.
#pragma once

#include <sys/types.h>
#include <string>

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Running() const { return pid_ > 0; }
    const std::string& Name() const { return name_; }  // ":N"
    // Ends the server, as a crash or a lost connection would.
    void Kill();

private:
    pid_t pid_ = -1;
    std::string name_;
};
