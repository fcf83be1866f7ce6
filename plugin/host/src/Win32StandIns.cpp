// The six Win32 calls of the plug-in, as the host answers them (Win32StandIns.h): windows are the
// host's HostWindow objects, and the dialogs are answered as the user asked.

#include "Win32StandIns.h"

#include "HostSession.h"
#include "HostWindow.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

using kelvane::host::HostSession;
using kelvane::host::HostWindow;

namespace {

// Win32 calls carry no interface version; they are checked against the current one.
HostSession* answering(const char* function) {
    HostSession* session = HostSession::current();
    return session != nullptr && session->acceptCall(function, FINALE_INTERFACE_VERSION) ? session : nullptr;
}

// Copies text as Win32 does: at most capacity - 1 characters and a NUL; returns the length copied.
int copyOut(const std::string& text, char* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// The control of a live dialog window; reports a fault and gives null for anything else.
HostWindow::Control* dialogControl(const char* function, HWND dialog, int controlId) {
    HostSession* session = answering(function);
    HostWindow* window = HostWindow::fromHandle(dialog);
    HostWindow::Control* control = window == nullptr ? nullptr : window->control(controlId);
    if (session != nullptr && control == nullptr) {
        session->fault(
            std::string(function) + " was given " +
            (window == nullptr ? "a handle that is not a window" : "a control the dialog does not have: ") +
            (window == nullptr ? "" : std::to_string(controlId)));
    }
    return session == nullptr ? nullptr : control;
}

} // namespace

#ifdef _WIN32
namespace kelvane::host::win32 {
#else
extern "C" {
#endif

FINALE_SYMBOL int FINALE_CALL MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
    // What made the plug-in show an error box, as far as the C library knows.
    const int systemError = errno;
    HostSession* session = answering("MessageBoxA");
    if (session == nullptr) {
        std::cerr << "kelvane-host: message box \"" << (caption != nullptr ? caption : "")
                  << "\": " << (text != nullptr ? text : "") << '\n';
        return IDOK;
    }
    return session->messageBox(window, text, caption, type, systemError);
}

FINALE_SYMBOL int FINALE_CALL GetWindowTextA(HWND window, LPSTR text, int capacity) {
    HostSession* session = answering("GetWindowTextA");
    const HostWindow* found = HostWindow::fromHandle(window);
    if (session != nullptr && found == nullptr) {
        session->fault("GetWindowTextA was given a handle that is not a window");
    }
    return copyOut(session != nullptr && found != nullptr ? found->title() : std::string(), text, capacity);
}

FINALE_SYMBOL UINT FINALE_CALL GetDlgItemTextA(HWND dialog, int controlId, LPSTR text, int capacity) {
    const HostWindow::Control* control = dialogControl("GetDlgItemTextA", dialog, controlId);
    const std::string shown = control == nullptr ? std::string()
                              : control->control->kind == kelvane::host::ControlKind::edit
                                  ? control->text
                                  : control->control->text;
    return static_cast<UINT>(copyOut(shown, text, capacity));
}

FINALE_SYMBOL BOOL FINALE_CALL SetDlgItemTextA(HWND dialog, int controlId, LPCSTR text) {
    HostWindow::Control* control = dialogControl("SetDlgItemTextA", dialog, controlId);
    if (control == nullptr) {
        return 0;
    }
    if (control->control->kind != kelvane::host::ControlKind::edit) {
        HostSession::current()->fault("SetDlgItemTextA was asked to relabel control " +
                                      std::to_string(controlId));
        return 0;
    }
    control->text = text != nullptr ? text : "";
    return 1;
}

FINALE_SYMBOL BOOL FINALE_CALL CheckDlgButton(HWND dialog, int buttonId, UINT check) {
    HostWindow::Control* control = dialogControl("CheckDlgButton", dialog, buttonId);
    if (control == nullptr) {
        return 0;
    }
    if (control->control->kind != kelvane::host::ControlKind::checkBox) {
        HostSession::current()->fault("CheckDlgButton was given control " + std::to_string(buttonId) +
                                      ", which is not a check box");
        return 0;
    }
    control->checked = check == BST_CHECKED;
    return 1;
}

FINALE_SYMBOL BOOL FINALE_CALL GetSaveFileNameA(LPOPENFILENAMEA parameters) {
    HostSession* session = answering("GetSaveFileNameA");
    return session == nullptr ? 0 : session->saveFileName(parameters);
}

#ifdef _WIN32
} // namespace kelvane::host::win32
#else
} // extern "C"
#endif
