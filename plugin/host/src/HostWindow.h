#pragma once

#include "DialogTemplate.h"
#include "kelvane/FinaleHostApi.h"

#include <map>
#include <string>

namespace kelvane::host {

// A window that the host hands to the plug-in as an HWND: a document window with its title, or a
// dialog window with the state of its controls. A window is known by its handle while it lives.
class HostWindow {
public:
    // State of one control of a dialog window.
    struct Control {
        const DialogControl* control;
        bool checked = false;
        std::string text;
    };

    // A document window.
    explicit HostWindow(std::string title);
    // A dialog window with the controls of dialog (which outlives the window), nothing ticked or typed.
    explicit HostWindow(const DialogTemplate& dialog);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND handle() { return reinterpret_cast<HWND>(this); }
    // The live window with that handle; null for any other handle.
    static HostWindow* fromHandle(HWND handle);

    const std::string& title() const { return title_; }
    // The dialog's resource; null for a document window.
    const DialogTemplate* dialog() const { return dialog_; }
    // The control with that id; null when the window has none.
    Control* control(int id);
    const Control* control(int id) const;

    // Set when the dialog has been ended (HostEndDialog).
    bool ended = false;

private:
    std::string title_;
    const DialogTemplate* dialog_ = nullptr;
    std::map<int, Control> controls_;
};

} // namespace kelvane::host
