#pragma once

#include <filesystem>
#include <string>

// File names are UTF-8 text everywhere in the program: on Windows its manifest makes UTF-8 the
// process's code page, so the arguments arrive in UTF-8 and the C library opens UTF-8 names.
// std::filesystem reads and writes narrow names in another encoding there, so every conversion
// between a name and a path goes through these two functions.

namespace vostrel::cli {

// The name of standard input, or of standard output, on the command line.
constexpr char standardStreamName[] = "-";

inline std::filesystem::path pathFromText(const std::string& text) {
    return std::filesystem::u8path(text);
}

inline std::string pathText(const std::filesystem::path& path) {
    return path.u8string();
}

} // namespace vostrel::cli
