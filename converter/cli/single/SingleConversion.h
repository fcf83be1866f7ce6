#pragma once

namespace vostrel::cli {

struct CliArguments;

// The program's default mode: one MuseData file into one GUIDO file, the log to its file or to
// standard error, a failure named on standard error. Returns the exit status.
int convertSingleFile(const CliArguments& arguments);

} // namespace vostrel::cli
