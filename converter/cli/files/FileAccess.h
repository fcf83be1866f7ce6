#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace vostrel::cli {

// The user's files that the program opens by name are opened here, so that the platform's handling
// of paths lives in one place.

// The C stream of the file (fopen modes), or null with errno set.
std::FILE* openFile(const std::string& path, const char* mode);

// The whole file, or all of standard input for "-"; false when it cannot be opened or read (errno set).
bool readWholeFile(const std::string& path, std::string& contents);

// The whole file, or an empty text when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

// Writes the bytes to the stream and flushes it; false (errno set) when a write fails.
bool writeAll(std::FILE* stream, const std::string& bytes);

// The system's text for the current errno.
std::string lastErrorText();

} // namespace vostrel::cli
