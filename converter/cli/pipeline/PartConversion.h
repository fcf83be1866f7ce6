#pragma once

#include "Part.h"
#include "Problem.h"

#include <string>
#include <vector>

namespace vostrel::cli {

// How a mode has one part converted: what its log calls the input, and where the texts go.
struct PartSetup {
    std::string inputName;
    // The GUIDO file ("-": standard output); empty when the text is only kept in the result.
    std::string output;
    // How the log names the GUIDO file when there is none (the score the part goes into).
    std::string outputName;
    // The log file; empty when the log is only kept in the result.
    std::string log;
    // Set when the mode refuses the part before anything is converted.
    Status refusal;
    // A part without music fails (one file converted on its own must hold some); otherwise it is
    // only reported as such, and its GUIDO file is not written.
    bool musicRequired = false;
};

enum class PartStatus {
    converted,
    // Converted, but the GUIDO text holds no note, rest or bar line (a part that only assigns MIDI
    // channels, as published scores have).
    noMusic,
    failed,
};

// What became of one part.
struct PartResult {
    PartStatus status = PartStatus::failed;
    // Why it failed.
    Problem problem;
    // The library's log, naming the input and the output as the setup does.
    std::string log;
    // The GUIDO text the library wrote.
    std::string guido;

    bool ok() const { return status != PartStatus::failed; }
};

// Converts one part by one library call without damaging a file: an output or log that is the part's
// file, or a log that is the output, is refused before anything is written; the GUIDO text and the
// log go into temporary files and reach their targets only when complete, the log after every
// conversion, the GUIDO file only after one that succeeded and found music.
PartResult convertPart(const Part& part, const PartSetup& setup,
                       const std::vector<std::string>& converterOptions);

// The reason given when a file that must hold music converts but gives no note, rest or bar line.
constexpr char kNoMusicFound[] = "no MuseData music found";

} // namespace vostrel::cli
