#pragma once

#include "ExportRequest.h"

#include <string>
#include <vector>

namespace kelvane::host {

// How much the host says besides its failures and the dialogs it shows.
enum class Verbosity {
    quiet,   // failures only: no warnings about the score files (-q, --quiet)
    normal,  // failures and warnings: an export that succeeded says nothing
    verbose, // also a line for every export that ran (-v, --verbose)
};

// What the host is asked to do: load one plug-in file, then run its export command once per request.
struct HostSettings {
    std::string pluginPath;
    std::vector<ExportRequest> exports;
    Verbosity verbosity = Verbosity::normal;
};

struct CommandLineResult {
    HostSettings settings;
    bool help = false;
    bool version = false;
    std::string error; // empty when the command line is usable
};

// Reads the host's arguments (without the program name); the plug-in is defaultPlugin unless
// --plugin names another.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments,
                                   const std::string& defaultPlugin);

// The text that --help prints.
extern const char usageText[];

} // namespace kelvane::host
