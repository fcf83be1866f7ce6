#pragma once

#include "Problem.h"

#include <cstdio>
#include <string>

namespace vostrel::cli {

// How much the program says on standard error besides its failures.
enum class Verbosity {
    // Failures only (-q, --quiet).
    quiet,
    // Failures and the conversions' warnings: a run that succeeded without a warning says nothing.
    normal,
    // Also the whole log of every conversion that has no log file (-v, --verbose).
    verbose,
};

// The program's own texts on standard error, each line beginning with "vostrel: ". Every text is
// shown with its control characters and the bytes that are not UTF-8 text written as \xHH, so that
// no file name (and nothing a file holds) reaches the terminal as a control sequence.
class Console {
public:
    explicit Console(Verbosity verbosity, std::FILE* stream = stderr);

    Verbosity verbosity() const { return verbosity_; }

    // A failure or a refusal.
    void error(const std::string& text) const;
    // The warnings of a conversion's log, as places in the file (its lines moved on by lineOffset),
    // one line each: "vostrel: FILE:LINE: warning: TEXT"; none when quiet.
    void warnings(const std::string& log, const std::string& file, int lineOffset) const;
    // A conversion's whole log, when verbose.
    void log(const std::string& text) const;

private:
    Verbosity verbosity_;
    std::FILE* stream_;
};

// The text with every control character, and every byte that is not part of a well-formed UTF-8
// character (or that encodes a C1 control character), written as \xHH.
std::string printableText(const std::string& text);
// The same for a text of lines, whose line ends (LF, or CR LF) stay.
std::string printableLines(const std::string& text);

} // namespace vostrel::cli
