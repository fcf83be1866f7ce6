#pragma once

#include <string>
#include <vector>

namespace kelvane::host {

enum class ControlKind { defaultButton, button, checkBox, label, edit };

// One control of a dialog resource; position and size in dialog units.
struct DialogControl {
    int id; // -1 for a label
    ControlKind kind;
    std::string text;
    int x, y, width, height;
    bool digitsOnly; // an edit field that takes digits only
};

// A dialog resource as the plug-in file carries it.
struct DialogTemplate {
    int resourceId;
    std::string caption;
    int width, height;
    std::vector<DialogControl> controls; // in tab order
};

// Ids of the options dialog's controls, the ones the host's options click or type into.
namespace optionsDialog {
constexpr int resourceId = 101;
constexpr int ok = 1;
constexpr int cancel = 2;
constexpr int about = 3;
constexpr int beaming = 1005;
constexpr int comments = 1006;
constexpr int staffNumbersAndBars = 1007;
constexpr int debugInfo = 1008;
constexpr int fontSize = 1009;
constexpr int lineBreaks = 1010;
constexpr int lyrics = 1011;
constexpr int dy = 1012;
} // namespace optionsDialog

// The dialog resource with that id that the plug-in file carries; null when it has none. The host
// keeps its own copy of the plug-in's resource script, since a Linux plug-in file holds no resources.
const DialogTemplate* findDialogTemplate(int resourceId);

// The control with that id; null when the dialog has none.
const DialogControl* findControl(const DialogTemplate& dialog, int id);

} // namespace kelvane::host
