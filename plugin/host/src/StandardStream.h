#pragma once

#include <string>

namespace kelvane::host {

// The name that stands for standard output wherever the host takes an output path.
inline constexpr char standardOutputName[] = "-";

// The name that stands for standard input where the host takes a score file.
inline constexpr char standardInputName[] = "-";

// How messages name a score file: its path with its control characters escaped, or "standard input"
// for "-".
std::string scoreName(const std::string& path);

// The standard output or standard error that path names ("-" is standard output), or -1.
int standardStreamOf(const std::string& path);

} // namespace kelvane::host
