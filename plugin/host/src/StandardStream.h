#pragma once

#include <string>

namespace kelvane::host {

// The name that stands for standard output wherever the host takes an output path.
inline constexpr char standardOutputName[] = "-";

// The standard output or standard error that path names ("-" is standard output), or -1.
int standardStreamOf(const std::string& path);

} // namespace kelvane::host
