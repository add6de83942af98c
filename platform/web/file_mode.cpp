// emscripten's in-memory file system starts with the umask 0777, which
// would write the built-in files with no permissions at all: the usual 022
// before anything runs.
#include <sys/stat.h>

namespace {

[[gnu::constructor]] void UseTheUsualUmask()
{
    umask(022);
}

}  // namespace
