/*
 * Holds the one dialog layout the host knows and looks up dialogs and controls by id. The command
 * line uses it to check typed values, and the terminal view takes its drawing positions, labels
 * and numbering from such a template.
 */
#include "DialogTemplate.h"

namespace kelvane::host {

namespace {

using namespace optionsDialog;

// The order of the controls sets the numbers shown in the terminal, where labels are skipped: OK
// is 1, Lyrics 9, the font size field 10 and dy 11. Positions decide rows and field labels, so
// moving a control can change both.
const DialogTemplate exportOptionsDialog = {
    resourceId,
    "Export to GUIDO Music Notation",
    186,
    122,
    {
        {ok, ControlKind::defaultButton, "OK", 129, 7, 50, 14, false},
        {cancel, ControlKind::button, "Cancel", 129, 24, 50, 14, false},
        {about, ControlKind::button, "About...", 129, 101, 50, 14, false},
        {beaming, ControlKind::checkBox, "Export beaming", 7, 7, 108, 14, false},
        {comments, ControlKind::checkBox, "Comments", 7, 21, 108, 14, false},
        {staffNumbersAndBars, ControlKind::checkBox, "Staff numbers and bars", 7, 35, 108, 14, false},
        {debugInfo, ControlKind::checkBox, "Debug Info", 7, 101, 108, 14, false},
        {lineBreaks, ControlKind::checkBox, "Additional line breaks", 7, 49, 108, 14, false},
        {lyrics, ControlKind::checkBox, "Lyrics", 7, 63, 32, 14, false},
        {-1, ControlKind::label, "font size", 21, 80, 27, 8, false},
        {fontSize, ControlKind::edit, "", 51, 77, 25, 14, true},
        {-1, ControlKind::label, "pt", 78, 80, 8, 8, false},
        {-1, ControlKind::label, "dy", 101, 80, 8, 8, false},
        {-1, ControlKind::label, "hs", 143, 80, 8, 8, false},
        {dy, ControlKind::edit, "", 111, 77, 28, 14, false},
    },
};

} // namespace

const DialogTemplate* findDialogTemplate(int resourceId) {
    return resourceId == exportOptionsDialog.resourceId ? &exportOptionsDialog : nullptr;
}

const DialogControl* findControl(const DialogTemplate& dialog, int id) {
    for (const DialogControl& control : dialog.controls) {
        // Labels share the id -1, so a search for it finds nothing rather than the first label.
        if (control.id == id && id != -1) {
            return &control;
        }
    }
    return nullptr;
}

} // namespace kelvane::host
