#pragma once

#include "Console.h"
#include "Problem.h"

#include <string>
#include <vector>

namespace vostrel::cli {

// The command line of the vostrel program. Program options begin with a dash and may stand
// anywhere before "--"; every other argument is a conversion option of the library or an input.
struct CliArguments {
    enum class Mode {
        convert, // one input into one GUIDO file
        batch,   // many inputs into one folder
        score,   // the parts of the inputs joined into one score
        help,
        version,
        usage, // no arguments at all: the program shows how to call it
    };
    Mode mode = Mode::convert;
    // Set when the command line is malformed; holds the complaint.
    std::string error;

    // What the program says on standard error besides its failures (-q, -v).
    Verbosity verbosity = Verbosity::normal;

    // Convert mode. The output path comes from -o, --output or the library's option oFILE; without
    // one it is the library's default. "-" is standard output; an input "-" is standard input.
    bool hasOutputPath = false;
    std::string outputPath;
    // Without --log the log goes to standard error.
    bool hasLogPath = false;
    std::string logPath;
    std::string input;

    // Conversion options of the library (never option o), for every conversion of the run: first e+
    // (the edition's marks), or e- with --plain, then those of the command line.
    std::vector<std::string> converterOptions;
    // --plain: the library's defined output, without the edition's marks.
    bool plain = false;

    // Batch mode (--batch OUTDIR): the inputs, files or folders; score mode (--score OUT.gmn): the
    // input files.
    std::string outputDirectory;
    std::string scorePath;
    std::vector<std::string> inputs;
    // Batch mode's page OUTDIR/index.html (--report).
    bool report = false;
};

CliArguments parseCliArguments(int argc, char* argv[]);

// Refuses a folder given as a MuseData file, saying how its files are converted.
Status usableInput(const std::string& input);

// The help text: the program's options, the library's option grammar and batch mode, with examples.
const char* cliHelpText();
// The short text printed when the program is called without arguments or wrongly.
const char* cliUsageText();

} // namespace vostrel::cli
