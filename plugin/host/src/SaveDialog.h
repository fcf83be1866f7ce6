#pragma once

#include "ExportRequest.h"
#include "Terminal.h"
#include "kelvane/FinaleHostApi.h"

#include <ostream>

namespace kelvane::host {

enum class SaveOutcome {
    chosen,    // a path was written into the parameter block's file buffer
    cancelled, // the user cancelled
    refused,   // the path the command line gave cannot be used (missing folder, existing file, ...)
    malformed, // the parameter block itself is unusable (size, no file buffer)
};

// The save dialog behind GetSaveFileNameA: offers the name in the file buffer, takes the path that
// the request names (or, with a terminal, that the user types; null terminal: not interactive).
// The dialog opens in the score file's folder, where typed names land, but a path of the command
// line is taken from the current folder; a folder gets the proposed name inside it. It appends the
// default extension to a name without one (not to an existing device or FIFO), refuses a path whose
// folder does not exist, a folder, the score file itself, a read-only file, a wildcard and a path
// longer than the buffer; in the terminal it asks before replacing a regular file (--force answers
// yes), while a path of the command line replaces it. On success the buffer holds the absolute path,
// or "-" for standard output. Notes go to messages.
SaveOutcome runSaveDialog(OPENFILENAMEA& parameters, const ExportRequest& request, Terminal* terminal,
                          std::ostream& messages);

} // namespace kelvane::host
