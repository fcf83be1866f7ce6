#pragma once

#include <windows.h>

#include <string>

namespace kelvane::host {

// Points every import of the loaded module from user32.dll and comdlg32.dll at the host's stand-in of
// that function (Win32StandIns.h), so that the plug-in's dialogs are answered by the host, as on Linux.
// False with a message in error when the module imports from them a function the host has no
// stand-in for.
bool redirectWin32Imports(HMODULE module, std::string& error);

} // namespace kelvane::host
