#include "LoadedPlugin.h"

#include <dlfcn.h>
#include <filesystem>

namespace kelvane::host {

namespace {

template <typename Function>
bool lookUp(void* library, const char* name, Function& function, std::string& error) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        error = std::string("the plug-in does not export ") + name;
        return false;
    }
    function = reinterpret_cast<Function>(symbol);
    return true;
}

} // namespace

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::string& path, std::string& error) {
    // A path without a folder would make dlopen search the library path instead of this folder.
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(path, ignored).string();
    void* library = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = "cannot load the plug-in: " + std::string(reason != nullptr ? reason : path);
        return nullptr;
    }
    std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin(library));
    const bool complete = lookUp(library, "FinaleExtensionEnumerate", plugin->enumerate, error) &&
                          lookUp(library, "FinaleExtensionGetMenuStatus", plugin->getMenuStatus, error) &&
                          lookUp(library, "FinaleExtensionInit", plugin->init, error) &&
                          lookUp(library, "FinaleExtensionInvoke", plugin->invoke, error) &&
                          lookUp(library, "FinaleExtensionTerminate", plugin->terminate, error) &&
                          lookUp(library, "FinaleExtensionVersion", plugin->version, error);
    if (!complete) {
        error = path + ": " + error;
        return nullptr;
    }
    return plugin;
}

LoadedPlugin::~LoadedPlugin() {
    dlclose(library_);
}

} // namespace kelvane::host
