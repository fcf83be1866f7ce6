#pragma once

namespace vostrel::cli {

class Console;
struct CliArguments;

// Score mode: every part of the inputs (a multi-part file gives all of its parts, in order) is
// converted by its own library call and the GUIDO documents are joined into one score. The parts'
// logs go to the log file, each after a line that names the part; their warnings (or with
// --verbose, without a log file, the logs) to the console. When a part fails, the later parts are
// not converted and nothing is written but the log. Returns the exit status.
int convertScore(const CliArguments& arguments, const Console& console);

} // namespace vostrel::cli
