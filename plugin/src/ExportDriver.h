#pragma once

#include "kelvane/FinaleHostApi.h"

namespace kelvane {

// Writes the region (an ExportRegion, host-owned) of the open score as a GUIDO file at path, with
// the options of exportOptions, through the plug-in's outputBuffer. When the file cannot be opened,
// shows the error message box owned by owner and does nothing else; when a write or the close fails,
// writes nothing more and shows the same message box at the end.
void exportDocument(HWND owner, const void* region, const char* path);

} // namespace kelvane
