// A build without libpng: no picture is written, and the caller is told so.
#include <unistd.h>

#include "platform/png_file.h"

bool WritePngFile(int fd, const std::uint32_t*, int, int)
{
    close(fd);
    return false;
}
