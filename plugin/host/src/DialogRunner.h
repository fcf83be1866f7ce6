#pragma once

#include "ExportRequest.h"
#include "HostWindow.h"
#include "Terminal.h"
#include "kelvane/FinaleHostApi.h"

#include <ostream>

namespace kelvane::host {

// How a dialog run ended.
struct DialogResult {
    int closedWith = 0;         // the button the user pressed last: IDOK or IDCANCEL
    bool endedByPlugin = false; // the callback ended the dialog with HostEndDialog
};

// Runs a plug-in's dialog the way a user would work it: sends the callback WM_INITDIALOG, then one
// WM_COMMAND for every click and edit that the request (or, interactively, the user) makes, then
// closes it with OK or Cancel.
class DialogRunner {
public:
    // terminal is null unless the user answers interactively; view receives the drawn dialog when the
    // request asks to show it; messages receives notes to the user. None is owned.
    DialogRunner(const ExportRequest& request, Terminal* terminal, std::ostream& view,
                 std::ostream& messages);

    // Runs the dialog window (whose controls start blank) through callback until it is closed.
    DialogResult run(HostWindow& dialog, FinaleDialogProc callback);

    // Text as an edit field keeps it: a digits-only field drops every other character.
    static std::string accepted(const DialogControl& field, const std::string& typed);

private:
    void send(HostWindow& dialog, UINT message, int controlId, unsigned notification);
    void apply(HostWindow& dialog, const DialogAction& action);
    void click(HostWindow& dialog, int controlId);
    void type(HostWindow& dialog, int controlId, const std::string& text);
    void workInteractively(HostWindow& dialog);

    const ExportRequest& request_;
    Terminal* terminal_;
    std::ostream& view_;
    std::ostream& messages_;
    FinaleDialogProc callback_ = nullptr;
    int closedWith_ = 0;
};

} // namespace kelvane::host
