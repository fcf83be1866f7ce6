// The dynamic loader of the WebAssembly build of kelvane-host. A web page loads no plug-in file, so
// the plug-in's code is linked into the program, and these four functions stand in for the C
// library's: opening the plug-in file by its name gives the linked plug-in, whose six exports are
// found by their names as in the real file; dlerror is the C library's own, which tells what
// __dl_seterr last set. The host's own loading code (LoadedPlugin) runs unchanged.
#include "kelvane/FinaleHostApi.h"

#include <dlfcn.h>

#include <cstring>

namespace {

// The file name that kelvane-host loads by default, wherever its folder is.
constexpr char pluginFile[] = "kelvane.fxt";

struct Export {
    const char* name;
    void* address;
};

const Export pluginExports[] = {
    {"FinaleExtensionEnumerate", reinterpret_cast<void*>(&FinaleExtensionEnumerate)},
    {"FinaleExtensionGetMenuStatus", reinterpret_cast<void*>(&FinaleExtensionGetMenuStatus)},
    {"FinaleExtensionInit", reinterpret_cast<void*>(&FinaleExtensionInit)},
    {"FinaleExtensionInvoke", reinterpret_cast<void*>(&FinaleExtensionInvoke)},
    {"FinaleExtensionTerminate", reinterpret_cast<void*>(&FinaleExtensionTerminate)},
    {"FinaleExtensionVersion", reinterpret_cast<void*>(&FinaleExtensionVersion)},
};

// The handle of the linked plug-in: any address that is not null.
char linkedPlugin;

bool namesThePlugin(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash != nullptr ? slash + 1 : path, pluginFile) == 0;
}

} // namespace

extern "C" {

// Sets the text of the C library's dlerror.
void __dl_seterr(const char* format, ...);

void* dlopen(const char* path, int) {
    if (path == nullptr || !namesThePlugin(path)) {
        __dl_seterr("%s: this build holds only the plug-in %s, linked into it", path != nullptr ? path : "",
                    pluginFile);
        return nullptr;
    }
    return &linkedPlugin;
}

void* dlsym(void* handle, const char* name) {
    if (handle == &linkedPlugin) {
        for (const Export& entry : pluginExports) {
            if (std::strcmp(entry.name, name) == 0) {
                return entry.address;
            }
        }
    }
    __dl_seterr("%s: no such symbol in the linked plug-in", name);
    return nullptr;
}

int dlclose(void*) {
    return 0;
}

} // extern "C"
