#pragma once

#include "kelvane/FinaleHostApi.h"

// The host's stand-ins for the six Win32 calls of the plug-in. Where there is no Win32 they are the
// program's exports MessageBoxA ... GetSaveFileNameA of kelvane/FinaleHostApi.h, which the loader
// binds the plug-in to. On Windows they live in this namespace, and the host points the plug-in's
// user32 and comdlg32 imports at them (ImportRedirect.h).
#ifdef _WIN32
namespace kelvane::host::win32 {

int WINAPI MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type);
int WINAPI GetWindowTextA(HWND window, LPSTR text, int capacity);
UINT WINAPI GetDlgItemTextA(HWND dialog, int controlId, LPSTR text, int capacity);
BOOL WINAPI SetDlgItemTextA(HWND dialog, int controlId, LPCSTR text);
BOOL WINAPI CheckDlgButton(HWND dialog, int buttonId, UINT check);
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA parameters);

} // namespace kelvane::host::win32
#endif
