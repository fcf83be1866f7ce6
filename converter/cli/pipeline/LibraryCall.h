#pragma once

#include <string>
#include <vector>

namespace vostrel::cli {

// How one call of the library ended.
enum class LibraryResult {
    converted,
    // The library reports a failure; its log says why.
    failed,
    // The library failed after an allocation that found no memory, which its log need not name.
    outOfMemory,
};

// One call of the library: converts the MuseData file input into the GUIDO file output with the
// converter options, the log going to logPath.
LibraryResult convertWithLibrary(const std::vector<std::string>& converterOptions, const std::string& output,
                                 const std::string& input, const std::string& logPath);

} // namespace vostrel::cli
