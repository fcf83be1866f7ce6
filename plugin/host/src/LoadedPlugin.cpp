/*
 * Opens a plug-in library and collects its entry points into an object that keeps the library open
 * for its lifetime. Three small functions with one version per platform hide how a library is
 * opened, searched and closed; the rest is common to both. The function pointers lead into the
 * library, so they must not be called once the object is gone.
 */
#include "LoadedPlugin.h"

#include <filesystem>

#ifdef _WIN32
#include "ImportRedirect.h"
#else
#include <dlfcn.h>
#endif

namespace kelvane::host {

namespace {

#ifdef _WIN32
// Loads the module and points its user32 and comdlg32 imports at the host's stand-ins, as the
// Linux loader binds them to the program's exports; null with a message in error on failure.
void* openLibrary(const std::string& path, std::string& error) {
    // The path is taken as UTF-8 and widened, so names outside the system's code page also load.
    const std::wstring wide = std::filesystem::u8path(path).wstring();
    HMODULE module = LoadLibraryW(wide.c_str());
    if (module == nullptr) {
        error = "cannot load the plug-in: " + path + ": error " + std::to_string(GetLastError());
        return nullptr;
    }
    if (!redirectWin32Imports(module, error)) {
        error = path + ": " + error;
        FreeLibrary(module);
        return nullptr;
    }
    return module;
}

void* symbolOf(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}
#else
void* openLibrary(const std::string& path, std::string& error) {
    // A path without a folder would make dlopen search the library path instead of this folder.
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(path, ignored).string();
    void* library = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror gives its message once and then clears it, so it is read a single time and kept.
        const char* reason = dlerror();
        error = "cannot load the plug-in: " + std::string(reason != nullptr ? reason : path);
    }
    return library;
}

void* symbolOf(void* library, const char* name) {
    return dlsym(library, name);
}

void closeLibrary(void* library) {
    dlclose(library);
}
#endif

// Function is deduced from the member passed in, which gives the cast its type; on failure that
// member keeps its value.
template <typename Function>
bool lookUp(void* library, const char* name, Function& function, std::string& error) {
    void* symbol = symbolOf(library, name);
    if (symbol == nullptr) {
        error = std::string("the plug-in does not export ") + name;
        return false;
    }
    function = reinterpret_cast<Function>(symbol);
    return true;
}

} // namespace

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::string& path, std::string& error) {
    void* library = openLibrary(path, error);
    if (library == nullptr) {
        return nullptr;
    }
    // From here the object owns the library, so the early return below also closes it.
    std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin(library));
    // The chain stops at the first missing export, so error names that one.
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
    closeLibrary(library_);
}

} // namespace kelvane::host
