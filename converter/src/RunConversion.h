#pragma once

namespace vostrel {

// Runs one conversion with a command line (program name, options, input path last), printing its
// progress and messages to standard output. Returns 0 when the GUIDO file was written completely,
// -1 from the first phase that failed.
int runConversion(int argc, char* const argv[]);

} // namespace vostrel
