#pragma once

#include <string>
#include <vector>

// One library call that never damages a user's file: the GUIDO text and the log are written to
// temporary files first and put in place (OutputTarget) only when complete.
struct ConversionRequest {
    // The user's MuseData file: named in messages and never written.
    std::string source;
    // What the library reads: the source itself, or a temporary file holding one part of it.
    std::string input;
    // How the log names what was read (the source, or which part of it).
    std::string inputName;
    // Lines of the source before the first line of input; moves the line numbers of messages.
    int lineOffset = 0;
    // A conversion that writes no note, rest or bar line fails (kNoMusicFound). A part of a score
    // may hold none (published scores have a part that only assigns MIDI channels).
    bool requireMusic = true;
    // Conversion options of the library, without option o.
    std::vector<std::string> converterOptions;
    // The GUIDO file; "-" for standard output.
    std::string output;
    // The log file; empty when the caller only wants the log's text.
    std::string log;
};

struct ConversionResult {
    bool ok = false;
    // The library's log, naming the source and the output rather than the temporary files.
    std::string log;
    // For a failure, one line: "SOURCE[:LINE[:COLUMN]]: reason".
    std::string problem;
};

// Refuses an output or log that is the source (or a log that is the output) before anything is
// written; otherwise converts, and writes the log, and the GUIDO file after a complete conversion
// (that found some music, where the request requires it). A failure leaves the existing output file as it
// was.
ConversionResult convertSafely(const ConversionRequest& request);

// The reason given when a conversion succeeds but writes no note, rest or bar line.
constexpr char kNoMusicFound[] = "no MuseData music found";
