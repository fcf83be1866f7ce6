#pragma once

namespace vostrel::cli {

class Console;
struct CliArguments;

// Batch mode: checks the inputs, makes the output folder, converts every MuseData file found and,
// with --report, writes the report page, the renderer taken beside the program (its path) or from
// the PATH. Failures of the run as a whole go to the console. Returns the exit status.
int convertBatch(const CliArguments& arguments, const char* program, const Console& console);

} // namespace vostrel::cli
