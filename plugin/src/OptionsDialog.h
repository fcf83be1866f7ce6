#pragma once

#include "kelvane/FinaleHostApi.h"

#include <cstddef>
#include <cstdint>

namespace kelvane {

// Capacity, NUL included, of the About box text.
constexpr std::size_t aboutTextCapacity = 1024;

// Longest lyric text (font size, dy) that OK and Cancel read from the dialog.
constexpr int longestLyricText = 9;

// Callback of the options dialog (resource 101), handed to HostRunDialog: shows the remembered
// options when the dialog opens, flips an option bit for each check box click, reads the lyric texts
// and ends the dialog at OK and at Cancel (which clears the option word first), shows the About box.
// Returns 1 for a message it handled, otherwise 0.
std::int16_t FINALE_CALL optionsDialogCallback(HWND dialog, UINT message, WPARAM command, LPARAM unused1,
                                               std::int32_t unused2);

// Writes the About box text (version, authors, web site; lines ended by CR LF) into text, which
// holds aboutTextCapacity bytes.
void formatAboutText(char* text);

} // namespace kelvane
