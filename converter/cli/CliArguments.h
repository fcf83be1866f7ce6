#pragma once

#include <string>
#include <vector>

// The command line of the vostrel program: its own leading options, then the library's arguments.
struct CliArguments {
    bool help = false;
    // Set when an option of the program is malformed; holds the complaint.
    std::string error;
    // Without --log the log goes to standard error.
    bool hasLogPath = false;
    std::string logPath;
    // Program name, then the arguments for the library (options, input path last).
    std::vector<char*> libraryArguments;
};

// Takes "--help" and "--log FILE" from the front of the command line; everything after them belongs
// to the library.
CliArguments parseCliArguments(int argc, char* argv[]);

// The help text: the program's options and the library's option grammar, with examples.
const char* cliHelpText();
