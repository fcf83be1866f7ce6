/*
 * Draws a dialog as lines of text and maps the numbers it prints back to controls. Layout comes
 * from the template's coordinates, while ticks and field text come from the live HostWindow.
 * Drawing and lookup both number controls through tabNumberOf, so the number a user reads is the
 * one controlWithTabNumber accepts.
 */
#include "DialogView.h"

#include <algorithm>
#include <vector>

namespace kelvane::host {

namespace {

// Turns horizontal dialog units into text columns: a control at x 129 starts at column 32.
constexpr int unitsPerColumn = 4;
// Controls whose tops lie closer than half a control's height share a row.
constexpr int rowSpread = 7;

bool takesInput(const DialogControl& control) {
    return control.kind != ControlKind::label;
}

// Counts the controls that take input up to and including the wanted one. It compares addresses,
// so wanted must be an element of this dialog's own list; a copy would give 0.
int tabNumberOf(const DialogTemplate& dialog, const DialogControl& wanted) {
    int number = 0;
    for (const DialogControl& control : dialog.controls) {
        number += takesInput(control) ? 1 : 0;
        if (&control == &wanted) {
            return number;
        }
    }
    return 0;
}

std::string drawControl(const HostWindow& window, const DialogControl& control) {
    if (!takesInput(control)) {
        return control.text;
    }
    const HostWindow::Control* state = window.control(control.id);
    std::string drawn = std::to_string(tabNumberOf(*window.dialog(), control)) + " ";
    switch (control.kind) {
    case ControlKind::checkBox:
        return drawn + (state->checked ? "[x] " : "[ ] ") + control.text;
    case ControlKind::edit: {
        std::string text = state->text;
        const std::size_t shown = static_cast<std::size_t>(control.width / unitsPerColumn);
        // Pads a short text to the field's width but never cuts a long one: a field 25 units wide
        // shows at least 6 characters.
        text.resize(std::max(text.size(), shown), ' ');
        return drawn + "[" + text + "]";
    }
    default:
        return drawn + "<" + control.text + ">";
    }
}

// Sorts by y, cuts the list into rows, then sorts each row by x. The pointers refer into the
// template, which must outlive the result.
std::vector<std::vector<const DialogControl*>> rowsOf(const DialogTemplate& dialog) {
    std::vector<const DialogControl*> controls;
    for (const DialogControl& control : dialog.controls) {
        controls.push_back(&control);
    }
    std::stable_sort(controls.begin(), controls.end(),
                     [](const DialogControl* a, const DialogControl* b) { return a->y < b->y; });
    std::vector<std::vector<const DialogControl*>> rows;
    for (const DialogControl* control : controls) {
        // Measured from the row's first and topmost control, not from the previous one, so a row
        // cannot creep downwards. The font size field at y 77 and its label at y 80 share a row;
        // Lyrics at y 63 does not.
        if (rows.empty() || control->y - rows.back().front()->y >= rowSpread) {
            rows.emplace_back();
        }
        rows.back().push_back(control);
    }
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const DialogControl* a, const DialogControl* b) { return a->x < b->x; });
    }
    return rows;
}

} // namespace

void drawDialog(const HostWindow& dialog, std::ostream& out) {
    out << "== " << dialog.title() << " ==\n";
    for (const auto& row : rowsOf(*dialog.dialog())) {
        std::string line;
        for (const DialogControl* control : row) {
            const std::size_t column = static_cast<std::size_t>(control->x / unitsPerColumn);
            // Pads to the control's column, or adds one blank when the line has already reached
            // it. "font size" starts at column 5 and ends at 14, past the field's column 12, so
            // the field follows after one blank.
            line.append(line.size() < column ? column - line.size() : (line.empty() ? 0 : 1), ' ');
            line += drawControl(dialog, *control);
        }
        out << line << '\n';
    }
}

// Input controls number from 1, so 0 or a number too high finds nothing and returns 0, which
// callers treat as no control.
int controlWithTabNumber(const DialogTemplate& dialog, int number) {
    for (const DialogControl& control : dialog.controls) {
        if (takesInput(control) && tabNumberOf(dialog, control) == number) {
            return control.id;
        }
    }
    return 0;
}

// Picks the closest label to the left on the same row. For the dy field at x 111 the labels at 21,
// 78 and 101 qualify and the last, "dy", wins; "hs" at 143 lies to the right. Without such a label
// the control id stands in.
std::string labelOf(const DialogTemplate& dialog, const DialogControl& field) {
    const DialogControl* nearest = nullptr;
    for (const DialogControl& control : dialog.controls) {
        const bool onRow = control.y - field.y < rowSpread && field.y - control.y < rowSpread;
        if (control.kind == ControlKind::label && onRow && control.x < field.x &&
            (nearest == nullptr || control.x > nearest->x)) {
            nearest = &control;
        }
    }
    return nearest == nullptr ? std::to_string(field.id) : nearest->text;
}

} // namespace kelvane::host
