#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes the contents to a new file beside path and renames it over path once it is written in
// full, so that a failure leaves an earlier file at path as it was. Returns an empty text, or the
// problem with the file's name.
std::string replaceFile(const std::filesystem::path& path, std::string_view contents);
