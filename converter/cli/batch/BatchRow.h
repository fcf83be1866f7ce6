#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vostrel::cli {

// One GUIDO file that a batch run meant to write, and what became of it: what the progress lines,
// the summary and the report page show of it.
struct BatchRow {
    // What was converted ("in/a.msd", "in/s.msd, part 2 (Violino 2)", "in/s.msd, score of 3 parts").
    std::string source;
    std::filesystem::path gmn;
    std::filesystem::path log;
    // The GUIDO file was written.
    bool ok = false;
    // Not written because the conversion found no music (a part that only assigns MIDI channels):
    // no failure.
    bool noMusic = false;
    // Why the GUIDO file was not written, for a failure.
    std::string problem;
    // The texts of the log's warnings, in order.
    std::vector<std::string> warnings;
};

} // namespace vostrel::cli
