#pragma once

namespace vostrel::cli {

// The program's exit statuses.
constexpr int kSucceeded = 0;
// A conversion or a write failed, or a file was refused.
constexpr int kFailed = 1;
// The command line cannot be used.
constexpr int kUsageError = 2;

} // namespace vostrel::cli
