#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One call of the library: converts the MuseData file input into the GUIDO file output with the
// converter options, the log going to logPath. True when the library reports success.
bool convertWithLibrary(const std::vector<std::string>& converterOptions, const std::string& output,
                        const std::string& input, const std::string& logPath);

// The whole file, or an empty text when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

// The line of a failed run's log that names the problem: its last error message, else its last line.
std::string problemInLog(const std::filesystem::path& log);
