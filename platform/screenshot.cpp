#include "platform/screenshot.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/display.h"
#include "platform/png_file.h"

namespace {

constexpr int MostShots = 9999;

int CreateNew(const std::string& name)
{
    return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

}  // namespace

std::vector<std::string> SaveScreenshot(const std::uint32_t* frame, const std::uint32_t* scaled, int width, int height)
{
    for (int n = 1; n <= MostShots; ++n) {
        char base[32];
        std::snprintf(base, sizeof base, "demo-%04d", n);
        const std::string small = std::string(base) + ".png";
        const std::string large =
            std::string(base) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        const int smallFd = CreateNew(small);
        if (smallFd < 0 && errno == EEXIST) continue;
        const int largeFd = smallFd < 0 ? -1 : CreateNew(large);
        if (largeFd < 0) {
            const int error = errno;
            if (smallFd >= 0) {
                close(smallFd);
                unlink(small.c_str());
            }
            if (error == EEXIST) continue;
            std::fprintf(stderr, "demo: no screenshot: %s\n", std::strerror(error));
            return {};
        }
        const bool smallSaved = WritePngFile(smallFd, frame, ScreenWidth, ScreenHeight);
        const bool largeSaved = WritePngFile(largeFd, scaled, width, height);
        if (!smallSaved || !largeSaved) {
            unlink(small.c_str());
            unlink(large.c_str());
            std::fprintf(stderr, "demo: no screenshot: the files could not be written\n");
            return {};
        }
        std::fprintf(stderr, "demo: saved %s and %s\n", small.c_str(), large.c_str());
        return {small, large};
    }
    std::fprintf(stderr, "demo: no screenshot: demo-0001.png to demo-%04d.png all exist\n", MostShots);
    return {};
}
