/*
 * Writes a frame and its scaled picture as a numbered pair of PNG files. Numbers are tried from 1
 * up until both names are free. Both pictures are written in full before either gets its final
 * name, small before large, so a clash at that point can still move the pair on to the next
 * number.
 */
#include "platform/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/complete_file.h"
#include "platform/display.h"
#include "platform/png_file.h"

namespace {

constexpr int MostShots = 9999;

bool Exists(const std::string& name)
{
    // lstat does not follow links, so a dangling symbolic link counts as a taken name too.
    struct stat status {};
    return lstat(name.c_str(), &status) == 0;
}

}  // namespace

std::vector<std::string> SaveScreenshot(const std::uint32_t* frame, const std::uint32_t* scaled, int width, int height)
{
    for (int n = 1; n <= MostShots; ++n) {
        char base[32];
        std::snprintf(base, sizeof base, "demo-%04d", n);
        const std::string small = std::string(base) + ".png";
        // For n = 7 and a 960 x 720 picture the pair is demo-0007.png and demo-0007-960x720.png.
        const std::string large =
            std::string(base) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        if (Exists(small) || Exists(large)) continue;
        CompleteFile smallFile;
        CompleteFile largeFile;
        const int smallFd = smallFile.Create(small, "partial");
        // The large file is tried only once the small one is made, so errno still tells of the
        // first failure.
        const int largeFd = smallFd < 0 ? -1 : largeFile.Create(large, "partial");
        if (largeFd < 0) {
            // Kept before close, which may change errno.
            const int error = errno;
            if (smallFd >= 0) close(smallFd);
            std::fprintf(stderr, "demo: no screenshot: %s\n", std::strerror(error));
            return {};
        }
        const bool smallSaved = WritePngFile(smallFd, frame, ScreenWidth, ScreenHeight);
        const bool largeSaved = WritePngFile(largeFd, scaled, width, height);
        if (!smallSaved || !largeSaved) {
            std::fprintf(stderr, "demo: no screenshot: the files could not be written\n");
            return {};
        }
        // Neither name is taken over: one that appeared meanwhile moves the
        // pair on to the next number.
        if (!smallFile.Complete(false)) {
            if (errno == EEXIST) continue;
            std::fprintf(stderr, "demo: no screenshot: %s\n", std::strerror(errno));
            return {};
        }
        if (!largeFile.Complete(false)) {
            const int error = errno;
            // The small picture already has its final name here, so it is removed again to leave
            // no half pair behind.
            unlink(small.c_str());
            if (error == EEXIST) continue;
            std::fprintf(stderr, "demo: no screenshot: %s\n", std::strerror(error));
            return {};
        }
        std::fprintf(stderr, "demo: saved %s and %s\n", small.c_str(), large.c_str());
        return {small, large};
    }
    std::fprintf(stderr, "demo: no screenshot: demo-0001.png to demo-%04d.png all exist\n", MostShots);
    return {};
}
