#include "platform/backend_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

std::string BackendModuleFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "lib/demo/";
    std::string folder(path, static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    return folder + "../lib/demo/";
}

const void* LoadBackendModule(const char* name, const char* entry, const char* what, std::string& whyNot)
{
    const std::string file = BackendModuleFolder() + name + ".so";
    // Every symbol now, so that a module that does not fit the program is
    // refused here and not in the middle of the show.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        whyNot = std::string("cannot load ") + what + ": " + dlerror();
        return nullptr;
    }
    using Entry = const void* (*)();
    const auto get = reinterpret_cast<Entry>(dlsym(module, entry));
    if (get == nullptr) {
        whyNot = std::string("cannot load ") + what + ": " + file + " has no " + entry;
        dlclose(module);
        return nullptr;
    }
    return get();
}
