#pragma once

namespace vostrel::cli {

class Console;
struct CliArguments;

// The program's default mode: one MuseData file (or standard input) into one GUIDO file, the log to
// its file; the warnings, a failure, and with --verbose the log without a file, on the console.
// Returns the exit status.
int convertSingleFile(const CliArguments& arguments, const Console& console);

} // namespace vostrel::cli
