#pragma once

#include "HostWindow.h"

#include <ostream>

namespace kelvane::host {

// Draws a dialog window as text: its caption, then one line per row of controls, each control at
// the column of its position (a dialog unit is a quarter of a character across). Check boxes read
// "[x] text", buttons "<text>", edit fields "[text]"; every control that takes input is preceded by
// its number in tab order, by which the interactive user picks it.
void drawDialog(const HostWindow& dialog, std::ostream& out);

// The id of the control with that tab number (from 1); 0 when there is none.
int controlWithTabNumber(const DialogTemplate& dialog, int number);

// The text of the label in front of an edit field on its row ("font size" for the font size field).
std::string labelOf(const DialogTemplate& dialog, const DialogControl& field);

} // namespace kelvane::host
