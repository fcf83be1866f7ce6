#pragma once

namespace vostrel::cli {

// The program's exit statuses.
constexpr int exitSucceeded = 0;
// A conversion or a write failed, or a file was refused.
constexpr int exitFailed = 1;
// The command line cannot be used.
constexpr int exitUsageError = 2;

} // namespace vostrel::cli
