#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// Every file the program opens or creates is opened here, so that the platform's handling of paths
// lives in one place.

// The C stream of the file (fopen modes), or null with errno set.
std::FILE* openFile(const std::string& path, const char* mode);

// Creates a new, empty file at the path, never one that exists already. False with errno set when
// the path exists or cannot be created.
bool createNewFile(const std::string& path);

// The whole file; false when it cannot be opened or read (errno set).
bool readWholeFile(const std::string& path, std::string& contents);

// The whole file, or an empty text when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

// Whether the two paths name one file: the same device and inode, or the same path once resolved
// (for files that do not exist yet).
bool sameFile(const std::string& a, const std::string& b);

// Writes the bytes to the stream and flushes it; false (errno set) when a write fails.
bool writeAll(std::FILE* stream, const std::string& bytes);

// Creates or empties the file and writes the bytes; false (errno set) when a write or the close fails.
bool writeWholeFile(const std::string& path, const std::string& bytes);

// The system's text for the current errno.
std::string lastErrorText();
