#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes the contents through an OutputTarget: into a new file beside path, renamed over path once
// it is written in full, so that a failure leaves an earlier file at path as it was (devices, FIFOs
// and "-" are written directly). Returns an empty text, or the problem with the file's name.
std::string replaceFile(const std::filesystem::path& path, std::string_view contents);
