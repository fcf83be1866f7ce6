#pragma once

#include "kelvane/FinaleHostApi.h"

#include <memory>
#include <string>

namespace kelvane::host {

// A plug-in file loaded with dlopen (LoadLibrary on Windows) and its six exports. Unloads the file
// when destroyed.
class LoadedPlugin {
public:
    // Loads the plug-in file at path and looks up its exports; null with a message in error when
    // the file cannot be loaded or lacks one of them. Host symbols it needs are bound at once.
    static std::unique_ptr<LoadedPlugin> load(const std::string& path, std::string& error);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    FinaleExtensionEnumerateFn enumerate = nullptr;
    FinaleExtensionGetMenuStatusFn getMenuStatus = nullptr;
    FinaleExtensionInitFn init = nullptr;
    FinaleExtensionInvokeFn invoke = nullptr;
    FinaleExtensionTerminateFn terminate = nullptr;
    FinaleExtensionVersionFn version = nullptr;

private:
    explicit LoadedPlugin(void* library) : library_(library) {}

    void* library_;
};

} // namespace kelvane::host
