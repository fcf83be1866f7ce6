/*
 * Runs the options dialog on the shared exportOptions. Opening copies the remembered word into the
 * working word and sets the check boxes from it; each later click flips one bit of the working
 * word. The two lyric texts are left alone while the dialog is open and are read back just before
 * it ends.
 */
#include "OptionsDialog.h"

#include "ExportOptions.h"
#include "PluginInfo.h"
#include "resource.h"

#include <cstdio>

namespace kelvane {

namespace {

constexpr char aboutCaption[] = "About Export to GUIDO Music Notation";

struct CheckBox {
    int controlId;
    std::uint32_t mask;
};

constexpr CheckBox checkBoxes[] = {
    {IDC_EXPORT_BEAMING, optBeaming},
    {IDC_COMMENTS, optComments},
    {IDC_STAFF_NUMBERS_AND_BARS, optStaffNumbersAndBars},
    {IDC_DEBUG_INFO, optDebugInfo},
    {IDC_LINE_BREAKS, optLineBreaks},
    {IDC_LYRICS, optLyrics},
};

const CheckBox* findCheckBox(int controlId) {
    for (const CheckBox& box : checkBoxes) {
        if (box.controlId == controlId) {
            return &box;
        }
    }
    return nullptr;
}

// The dialog opens with the options of the last export, not with what a cancelled dialog left.
void showOptions(HWND dialog) {
    // Word and boxes must start out equal, because clicks only flip bits and never read a box's
    // state.
    exportOptions.word = exportOptions.remembered;
    for (const CheckBox& box : checkBoxes) {
        CheckDlgButton(dialog, box.controlId,
                       (exportOptions.word & box.mask) != 0 ? BST_CHECKED : BST_UNCHECKED);
    }
    SetDlgItemTextA(dialog, IDC_FONT_SIZE, exportOptions.fontSizeText);
    SetDlgItemTextA(dialog, IDC_DY, exportOptions.dyText);
}

void closeDialog(HWND dialog) {
    // The extra character is the terminating NUL: a typed text of 12 characters is cut to its
    // first 9.
    GetDlgItemTextA(dialog, IDC_FONT_SIZE, exportOptions.fontSizeText, longestLyricText + 1);
    GetDlgItemTextA(dialog, IDC_DY, exportOptions.dyText, longestLyricText + 1);
    HostEndDialog(dialog, FINALE_INTERFACE_VERSION);
}

void showAboutBox(HWND dialog) {
    char text[aboutTextCapacity];
    formatAboutText(text);
    MessageBoxA(dialog, text, aboutCaption, MB_OK | MB_ICONINFORMATION);
}

std::int16_t handleCommand(HWND dialog, int command) {
    switch (command) {
    case IDOK:
        closeDialog(dialog);
        return 1;
    case IDCANCEL:
        // Only the working word is cleared, so the remembered one can fill the boxes at the next
        // opening. The lyric texts are still read on this path, so edits to them outlast a cancel.
        exportOptions.word = 0;
        closeDialog(dialog);
        return 1;
    case IDC_ABOUT:
        showAboutBox(dialog);
        return 1;
    default:
        break;
    }
    // Commands from the two text fields match no box and fall through to 0.
    if (const CheckBox* box = findCheckBox(command)) {
        // Two clicks on the same box bring the bit back to where it was.
        exportOptions.word ^= box->mask;
        return 1;
    }
    return 0;
}

} // namespace

std::int16_t FINALE_CALL optionsDialogCallback(HWND dialog, UINT message, WPARAM command, LPARAM,
                                               std::int32_t) {
    if (message == WM_INITDIALOG) {
        showOptions(dialog);
        return 1;
    }
    if (message == WM_COMMAND) {
        return handleCommand(dialog, LOWORD(command));
    }
    return 0;
}

void formatAboutText(char* text) {
    std::snprintf(text, aboutTextCapacity,
                  "Version %4s.\r\nWritten by the kelvane developers.\r\nMore at %s\r\n", versionText,
                  webAddress);
}

} // namespace kelvane
