#pragma once

#include "Part.h"
#include "Problem.h"
#include "files/TemporaryFile.h"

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

// The files that the library writes into and reads from, the pipeline's own and used by one
// conversion after another: the GUIDO text, the log, a part's text. They have no names (see
// TemporaryFile) and lie in the folder for temporary files, in memory where the system offers one, so
// that the library's emptying of a file it opens costs nothing; the program writes the texts to
// their targets itself.
struct Scratch {
    Scratch();
    // Whether all three could be made.
    Status status() const;

    TemporaryFile guido;
    TemporaryFile log;
    TemporaryFile input;
};

// Converts one part by one library call without damaging a file: an output or log that is the part's
// file, or a log that is the output, is refused before anything is written; the library writes into
// the scratch files, and the GUIDO text and the log reach their targets only when complete (see
// OutputTarget), the log after every conversion, the GUIDO file only after one that succeeded and
// found music.
PartResult convertPart(const Part& part, const PartSetup& setup,
                       const std::vector<std::string>& converterOptions, Scratch& scratch);

// The reason given when a file that must hold music converts but gives no note, rest or bar line.
constexpr char noMusicFound[] = "no MuseData music found";

} // namespace vostrel::cli
