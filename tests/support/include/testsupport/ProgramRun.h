#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// How a program ended and what it printed.
struct ProgramRun {
    int status = -1; // the exit status; -1 when a signal ended the program
    int signal = 0;  // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
};

// Where and how a program runs.
struct RunSettings {
    // Its working folder; empty for this process's.
    std::filesystem::path folder;
    // What it reads on standard input; empty for nothing (/dev/null).
    std::string input;
    // NAME=value settings added to (or replacing those of) this process's environment.
    std::vector<std::string> environment;
    // The folder that keeps its standard output and error (and its input, when there is one) as
    // stdout.txt, stderr.txt and stdin.txt after the run; empty for a temporary folder removed after it.
    std::filesystem::path captureFolder;
};

// Starts words[0] (a path; no shell, no search of PATH) with the arguments words[1...] and waits for
// it. Throws std::runtime_error when it cannot be started.
ProgramRun runProgram(const std::vector<std::string>& words, const RunSettings& settings = {});

} // namespace testsupport
