#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvane::host {

// One thing the user does in the options dialog before closing it.
struct DialogAction {
    enum class Kind {
        setCheck, // tick (or clear) a check box: clicked only when it shows the other state
        type,     // replace an edit field's text
        click,    // click a push button (About...)
    };
    Kind kind;
    int controlId;
    bool checked = false;
    std::string text;
};

// One run of the plug-in's export command and how the user answers its dialogs.
struct ExportRequest {
    std::string scorePath;
    std::vector<DialogAction> dialogActions;
    bool cancelDialog = false;         // close the options dialog with Cancel instead of OK
    bool interactive = false;          // the user answers both dialogs in the terminal
    bool showDialog = false;           // print the options dialog as it opened
    std::optional<std::string> output; // the path typed into the save dialog; none: take the proposal
    bool force = false;                // answer yes when the terminal asks whether to replace a file
    bool cancelSave = false;           // cancel the save dialog
};

// How one export went; the host's exit status is the largest outcome of its exports.
enum class ExportOutcome {
    ran = 0,         // the export command got an output path and handed over to the export
    cancelled = 1,   // the user cancelled one of the dialogs
    badInput = 2,    // the command line or a file could not be used
    pluginFault = 3, // the plug-in called the host in a way the host interface does not allow
};

} // namespace kelvane::host
