#pragma once

#include <string>
#include <vector>

namespace vostrel::cli {

// One call of the library: converts the MuseData file input into the GUIDO file output with the
// converter options, the log going to logPath. True when the library reports success.
bool convertWithLibrary(const std::vector<std::string>& converterOptions, const std::string& output,
                        const std::string& input, const std::string& logPath);

} // namespace vostrel::cli
