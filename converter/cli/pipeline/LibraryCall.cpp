#include "LibraryCall.h"

#include "vostrel/vostrel.h"

#include <new>

namespace vostrel::cli {

namespace {

bool allocationFailed = false;

// Called by every allocation of the process that finds no memory, the library's too where it shares
// the program's C++ runtime (not on Windows, where each binary carries its own).
void noteFailedAllocation() {
    allocationFailed = true;
    throw std::bad_alloc();
}

} // namespace

LibraryResult convertWithLibrary(const std::vector<std::string>& converterOptions, const std::string& output,
                                 const std::string& input, const std::string& logPath) {
    std::vector<std::string> arguments{"vostrel"};
    arguments.insert(arguments.end(), converterOptions.begin(), converterOptions.end());
    arguments.push_back("o" + output);
    arguments.push_back(input);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    allocationFailed = false;
    const std::new_handler previous = std::set_new_handler(noteFailedAllocation);
    const bool converted = vostrun(static_cast<int>(argv.size()), argv.data(), logPath.c_str()) == 0;
    std::set_new_handler(previous);
    if (converted)
        return LibraryResult::converted;
    return allocationFailed ? LibraryResult::outOfMemory : LibraryResult::failed;
}

} // namespace vostrel::cli
