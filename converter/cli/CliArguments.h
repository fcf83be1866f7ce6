#pragma once

#include <string>
#include <vector>

// The command line of the vostrel program: its own leading options, then the library's arguments.
struct CliArguments {
    bool help = false;
    // Set when the command line is malformed; holds the complaint.
    std::string error;
    // Without --log the log goes to standard error.
    bool hasLogPath = false;
    std::string logPath;
    // Program name, then the arguments for the library (options, input path last); one conversion.
    std::vector<char*> libraryArguments;

    // Batch mode (--batch OUTDIR) and score mode (--score OUT.gmn): the converter options for every
    // file, then the inputs.
    bool batch = false;
    std::string outputDirectory;
    bool score = false;
    std::string scorePath;
    // Batch mode's page OUTDIR/index.html (--report right after OUTDIR).
    bool report = false;
    std::vector<std::string> converterOptions;
    std::vector<std::string> inputs;
};

// Takes "--help", "--log FILE", "--score OUT.gmn" and "--batch OUTDIR" from the front of the command line;
// everything after them belongs to the library, or in batch mode to the batch.
CliArguments parseCliArguments(int argc, char* argv[]);

// The help text: the program's options, the library's option grammar and batch mode, with examples.
const char* cliHelpText();
