/*
 * Plays the user of a plug-in dialog: it changes the state of the controls in HostWindow and tells
 * the plug-in's callback about each change. Scripted actions from the request come first, then
 * either one closing click or a question loop on the terminal. Both ways go through click and
 * type, so the callback gets the same messages from each. The dialog's ended flag is checked
 * between steps, because any message may lead the plug-in to end the dialog.
 */
#include "DialogRunner.h"

#include "DialogView.h"

#include <string>

namespace kelvane::host {

namespace {

// Notification codes in the high word of WM_COMMAND's first parameter.
constexpr unsigned buttonClicked = 0x0000;
constexpr unsigned editChanged = 0x0300;

bool isCloseButton(int controlId) {
    return controlId == IDOK || controlId == IDCANCEL;
}

} // namespace

DialogRunner::DialogRunner(const ExportRequest& request, Terminal* terminal, std::ostream& view,
                           std::ostream& messages)
    : request_(request), terminal_(terminal), view_(view), messages_(messages) {}

// With digitsOnly set, "1a2" becomes "12" and "-3" becomes "3"; other fields keep the text as
// typed. The command line uses the same function to test its values in advance.
std::string DialogRunner::accepted(const DialogControl& field, const std::string& typed) {
    if (!field.digitsOnly) {
        return typed;
    }
    std::string digits;
    for (const char character : typed) {
        if (character >= '0' && character <= '9') {
            digits.push_back(character);
        }
    }
    return digits;
}

// WM_INITDIALOG must go first: the callback can then set up the controls before they are drawn and
// before setCheck compares their state. The callback and closing button are reset here, so nothing
// carries over from an earlier run.
DialogResult DialogRunner::run(HostWindow& dialog, FinaleDialogProc callback) {
    callback_ = callback;
    closedWith_ = 0;
    send(dialog, WM_INITDIALOG, 0, 0);
    if (request_.showDialog) {
        drawDialog(dialog, view_);
    }
    for (const DialogAction& action : request_.dialogActions) {
        if (!dialog.ended) {
            apply(dialog, action);
        }
    }
    // With a terminal the user closes the dialog, and cancelDialog is not consulted.
    if (terminal_ != nullptr) {
        workInteractively(dialog);
    } else if (!dialog.ended) {
        click(dialog, request_.cancelDialog ? IDCANCEL : IDOK);
    }
    return DialogResult{closedWith_, dialog.ended};
}

void DialogRunner::send(HostWindow& dialog, UINT message, int controlId, unsigned notification) {
    // The control id fills the low word and the notification the high word: an edit of control
    // 1012 (0x3F4) gives 0x030003F4. The id must fit in 16 bits to stay clear of the notification.
    const WPARAM command = static_cast<WPARAM>(controlId) | (static_cast<WPARAM>(notification) << 16);
    callback_(dialog.handle(), message, command, 0, 0);
}

void DialogRunner::apply(HostWindow& dialog, const DialogAction& action) {
    switch (action.kind) {
    case DialogAction::Kind::setCheck:
        // A click only toggles, so a box already in the wanted state is left alone and the
        // callback hears nothing. A control the dialog lacks is passed over.
        if (dialog.control(action.controlId) != nullptr &&
            dialog.control(action.controlId)->checked != action.checked) {
            click(dialog, action.controlId);
        }
        break;
    case DialogAction::Kind::type:
        type(dialog, action.controlId, action.text);
        break;
    case DialogAction::Kind::click:
        click(dialog, action.controlId);
        break;
    }
}

void DialogRunner::click(HostWindow& dialog, int controlId) {
    HostWindow::Control* control = dialog.control(controlId);
    if (control == nullptr) {
        return;
    }
    // An auto check box ticks or clears itself before it tells the dialog.
    if (control->control->kind == ControlKind::checkBox) {
        control->checked = !control->checked;
    }
    if (isCloseButton(controlId)) {
        // Recorded whether or not the callback goes on to end the dialog, so the result can tell a
        // pressed OK from a dialog the plug-in really closed.
        closedWith_ = controlId;
    }
    send(dialog, WM_COMMAND, controlId, buttonClicked);
}

void DialogRunner::type(HostWindow& dialog, int controlId, const std::string& text) {
    HostWindow::Control* field = dialog.control(controlId);
    if (field == nullptr) {
        return;
    }
    // The new text is stored before the message goes out, so a callback that reads the field finds
    // the edited value.
    field->text = accepted(*field->control, text);
    send(dialog, WM_COMMAND, controlId, editChanged);
}

void DialogRunner::workInteractively(HostWindow& dialog) {
    std::ostream& out = terminal_->out;
    const DialogTemplate& resource = *dialog.dialog();
    // Pressing OK or Cancel ends the loop even if the callback leaves the dialog open.
    while (!dialog.ended && !isCloseButton(closedWith_)) {
        drawDialog(dialog, out);
        out << "Number of a control (a box or button is clicked, a field asks for its text): " << std::flush;
        std::string answer;
        if (!std::getline(terminal_->in, answer)) {
            // The terminal closed: the dialog is closed as with Escape.
            out << '\n';
            click(dialog, IDCANCEL);
            break;
        }
        // The length limit keeps std::stoi within range and the digit test keeps it from throwing.
        // An empty answer, "12a" or "1000" becomes 0, which counts as no control.
        const int controlId = answer.find_first_not_of("0123456789") == std::string::npos &&
                                      !answer.empty() && answer.size() < 4
                                  ? controlWithTabNumber(resource, std::stoi(answer))
                                  : 0;
        if (controlId == 0) {
            out << "No control has the number \"" << answer << "\".\n";
            continue;
        }
        const HostWindow::Control* control = dialog.control(controlId);
        if (control->control->kind != ControlKind::edit) {
            click(dialog, controlId);
            continue;
        }
        out << labelOf(resource, *control->control) << " [" << control->text << "]: " << std::flush;
        std::string text;
        // If the input ends here the field keeps its text, and the next turn of the loop fails to
        // read and cancels the dialog.
        if (std::getline(terminal_->in, text)) {
            // Only a notice: type still runs and stores the digits that remain.
            if (accepted(*control->control, text) != text) {
                messages_ << "kelvane-host: the " << labelOf(resource, *control->control)
                          << " field takes digits only\n";
            }
            type(dialog, controlId, text);
        }
    }
}

} // namespace kelvane::host
