#pragma once

#include "kelvane/FinaleHostApi.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::test {

// What the scripted host and Win32 double saw and what it answers. The fifteen host and Win32
// functions of this test program act on the one instance, which each test resets first.
struct CommandHost {
    // A message box as the plug-in asked for it.
    struct MessageBox {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
    };

    // The save dialog's parameter block, read when the plug-in called GetSaveFileNameA.
    struct SaveRequest {
        DWORD structSize;
        HWND owner;
        bool hasInstance;
        std::string filter; // up to and including the empty entry that ends the list
        bool hasCustomFilter;
        DWORD filterIndex;
        std::string proposedName;
        DWORD fileCapacity;
        bool hasFileTitle;
        bool hasInitialDirectory;
        std::string title;
        DWORD flags;
        std::string defaultExtension;
        bool hasHookOrTemplate;
        LPARAM customData;
    };

    // Every call of the fifteen functions, in order, as "Name(arguments)".
    std::vector<std::string> calls;

    // Dialog: the user first types these texts into edit fields, then clicks these controls.
    std::map<int, std::string> typedTexts;
    std::vector<int> clicks = {IDOK};
    // State of the dialog window: check boxes and edit texts as the callback set them.
    std::map<int, UINT> checks;
    std::map<int, std::string> texts;
    // The check boxes and texts as they were right after the dialog opened.
    std::map<int, UINT> checksAtOpen;
    std::map<int, std::string> textsAtOpen;
    bool dialogEnded = false;

    std::string windowTitle = "Finale - [Song.MUS]";

    // The path the user chooses in the save dialog; none: the user cancels.
    std::optional<std::string> savePath;
    std::optional<SaveRequest> saveRequest;

    std::vector<MessageBox> messageBoxes;

    // The handles the double gives out.
    static HWND dialogWindow();
    static HWND ownerWindow();

    // Clears everything seen and sets the answers back to their defaults.
    void reset();
    // The calls whose names are among names, in order.
    std::vector<std::string> callsNamed(const std::vector<std::string>& names) const;
};

// The one instance the fifteen functions use.
CommandHost& commandHost();

} // namespace kelvane::test
