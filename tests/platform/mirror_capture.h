// Catches what the console mirror writes, through a pipe.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <string>

#include "platform/console.h"

class MirrorCapture {
public:
    explicit MirrorCapture(ConsoleMirror mirror)
    {
        if (pipe(fds_) == 0) fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        SetConsoleMirror(mirror, fds_[1]);
    }
    ~MirrorCapture()
    {
        SetConsoleMirror(ConsoleMirror::None, -1);
        close(fds_[0]);
        close(fds_[1]);
    }
    // Everything written since the last call.
    std::string Take()
    {
        FlushConsole();
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }

private:
    int fds_[2] = {-1, -1};
};
