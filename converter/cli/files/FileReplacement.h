#pragma once

#include "Problem.h"

#include <filesystem>
#include <string_view>

namespace vostrel::cli {

// Writes the contents through an OutputTarget: into a new file beside path, renamed over path once
// it is written in full, so that a failure leaves an earlier file at path as it was (devices, FIFOs
// and "-" are written directly). A problem names the file.
Status replaceFile(const std::filesystem::path& path, std::string_view contents);

} // namespace vostrel::cli
