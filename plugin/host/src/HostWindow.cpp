/*
 * Keeps a registry of the live windows, so that a handle coming back from the plug-in can be
 * checked before it is used as a HostWindow. Both constructors enter the object and the destructor
 * removes it.
 */
#include "HostWindow.h"

#include <set>

namespace kelvane::host {

namespace {

std::set<HostWindow*>& liveWindows() {
    static std::set<HostWindow*> windows;
    return windows;
}

} // namespace

HostWindow::HostWindow(std::string title) : title_(std::move(title)) {
    liveWindows().insert(this);
}

HostWindow::HostWindow(const DialogTemplate& dialog) : title_(dialog.caption), dialog_(&dialog) {
    for (const DialogControl& control : dialog.controls) {
        // Controls with id -1 get no state, so control(-1) finds nothing.
        if (control.id != -1) {
            controls_.emplace(control.id, Control{&control, false, ""});
        }
    }
    liveWindows().insert(this);
}

HostWindow::~HostWindow() {
    liveWindows().erase(this);
}

HostWindow* HostWindow::fromHandle(HWND handle) {
    // The cast pointer is only compared with the registered ones, not followed.
    auto* window = reinterpret_cast<HostWindow*>(handle);
    return liveWindows().count(window) != 0 ? window : nullptr;
}

HostWindow::Control* HostWindow::control(int id) {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : &found->second;
}

const HostWindow::Control* HostWindow::control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : &found->second;
}

} // namespace kelvane::host
