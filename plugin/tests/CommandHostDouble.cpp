/*
 * Plays the Finale host and the Win32 dialog functions for tests of the export command. Each
 * function first records its call in the one shared CommandHost and then answers from the values a
 * test has put there. HostRunDialog drives the rest: it calls the dialog callback as a user's
 * actions would, and the callback in turn reaches the check box, text and end functions below,
 * which change the same object. A test therefore sets its answers before running the command and
 * reads calls, states and requests afterwards.
 */
#include "CommandHostDouble.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace kelvane::test {

namespace {

CommandHost theHost;

std::string describe(HWND window) {
    if (window == CommandHost::dialogWindow()) {
        return "dialog";
    }
    if (window == CommandHost::ownerWindow()) {
        return "owner";
    }
    return window == nullptr ? "null" : "unknown";
}

// The separator is empty for the first argument and a comma from then on, so ("HostStaffContext",
// 2, 0, "0x1") is stored as "HostStaffContext(2,0,0x1)".
template <typename... Args> void record(const char* name, const Args&... args) {
    std::ostringstream call;
    call << name << '(';
    const char* separator = "";
    ((call << separator << args, separator = ","), ...);
    call << ')';
    theHost.calls.push_back(call.str());
}

// Uses a stream of its own, because std::hex would stay in force for the later numbers of a call.
std::string hex(std::uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// Copies text as Win32 does: at most capacity - 1 characters and a NUL.
int copyOut(const std::string& text, char* buffer, int capacity) {
    if (capacity <= 0) {
        return 0;
    }
    // With capacity 4, "Song" is stored as "Son" and 3 is returned.
    const int length = std::min(static_cast<int>(text.size()), capacity - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

// Copies a double-NUL-terminated list into a string that keeps its inner NULs, so a test can
// compare the entries and the end mark. A null filter gives an empty string, an empty list a
// single NUL.
std::string filterList(const char* filter) {
    std::string list;
    if (filter == nullptr) {
        return list;
    }
    // The list ends with an empty entry.
    for (const char* entry = filter; *entry != '\0'; entry += std::strlen(entry) + 1) {
        list.append(entry, std::strlen(entry) + 1);
    }
    list.push_back('\0');
    return list;
}

std::string textOrEmpty(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

} // namespace

HWND CommandHost::dialogWindow() {
    // The address of a static serves as the handle: it is not null, differs from the other
    // window's and stays the same for the whole run.
    static char window;
    return reinterpret_cast<HWND>(&window);
}

HWND CommandHost::ownerWindow() {
    static char window;
    return reinterpret_cast<HWND>(&window);
}

// Assigning a fresh object also covers fields added later, and puts IDOK back into clicks.
void CommandHost::reset() {
    *this = CommandHost();
}

std::vector<std::string> CommandHost::callsNamed(const std::vector<std::string>& names) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // Compares the whole name before the parenthesis, so "HostLoad" does not match a
        // HostLoadText call.
        const std::string name = call.substr(0, call.find('('));
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            found.push_back(call);
        }
    }
    return found;
}

CommandHost& commandHost() {
    return theHost;
}

} // namespace kelvane::test

using kelvane::test::CommandHost;
using kelvane::test::describe;
using kelvane::test::hex;
using kelvane::test::record;
using kelvane::test::theHost;

extern "C" {

// Runs the whole dialog before it returns: opening, typing, then the clicks in order.
void HostRunDialog(std::int16_t resourceId, FinaleDialogProc callback, HWND owner, std::int32_t one,
                   std::int32_t zero, std::uint32_t version) {
    record("HostRunDialog", resourceId, describe(owner), one, zero, hex(version));
    const HWND dialog = CommandHost::dialogWindow();
    // Cleared before WM_INITDIALOG, so that a callback which ends the dialog while opening it gets
    // no clicks.
    theHost.dialogEnded = false;
    callback(dialog, WM_INITDIALOG, 0, 0, 0);
    // The snapshots must be taken before typing and clicks change the maps; they hold what the
    // callback itself set up.
    theHost.checksAtOpen = theHost.checks;
    theHost.textsAtOpen = theHost.texts;
    // Typed texts go straight into the map and leave no SetDlgItemTextA call in the record.
    for (const auto& [controlId, text] : theHost.typedTexts) {
        theHost.texts[controlId] = text;
    }
    for (const int controlId : theHost.clicks) {
        // If the callback ends the dialog at IDOK, controls listed after it are not clicked.
        if (theHost.dialogEnded) {
            break;
        }
        // An auto check box ticks or clears itself before it tells the dialog.
        if (auto box = theHost.checks.find(controlId); box != theHost.checks.end()) {
            // Only controls with an entry in checks toggle, so a button such as OK passes through
            // without gaining a check state.
            box->second = box->second == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        }
        // The control id sits in the low word; the zero high word is the notification code of a
        // click.
        callback(dialog, WM_COMMAND, static_cast<WPARAM>(controlId), 0, 0);
    }
}

void HostEndDialog(HWND dialog, std::uint32_t version) {
    record("HostEndDialog", describe(dialog), hex(version));
    theHost.dialogEnded = true;
}

void* HostLoadFrame(std::int16_t regionArgument, std::int16_t staff, std::int16_t measure, std::int16_t layer,
                    std::int32_t one, std::uint32_t version) {
    record("HostLoadFrame", regionArgument, staff, measure, layer, one, hex(version));
    // No frame is handed out, so this host offers no entries.
    return nullptr;
}

void HostReleaseFrame(void* frame, std::uint32_t version) {
    record("HostReleaseFrame", frame == nullptr ? "null" : "frame", hex(version));
}

std::int32_t HostStaffContext(std::int16_t staff, std::int32_t zero, std::uint32_t version) {
    record("HostStaffContext", staff, zero, hex(version));
    // The staff number doubles as the context, which makes it easy to recognise when it is passed
    // to HostKeyOfMeasure.
    return staff;
}

std::int16_t HostKeyOfMeasure(std::int16_t measure, std::int32_t staffContext, std::int32_t one,
                              std::int32_t zero, std::uint32_t version) {
    record("HostKeyOfMeasure", measure, staffContext, one, zero, hex(version));
    return 0;
}

std::int16_t HostNotePitch(const void*, std::int16_t keyCode, std::uint32_t version) {
    record("HostNotePitch", keyCode, hex(version));
    return 60;
}

std::int16_t HostLoadRecord(std::uint32_t tag, const void*, void* buffer, std::int32_t* size,
                            std::uint32_t version) {
    record("HostLoadRecord", hex(tag), *size, hex(version));
    // Other tags and buffers too small for a measure spec get 0, and the buffer stays untouched.
    if (tag != FINALE_TAG_MEASURE_SPEC || *size < FINALE_MEASURE_SPEC_SIZE) {
        return 0;
    }
    // Every measure is in 4/4: four beats of a quarter note, little-endian.
    unsigned char measureSpec[FINALE_MEASURE_SPEC_SIZE] = {};
    measureSpec[FINALE_MEASURE_SPEC_BEATS] = 4;
    // Only the high byte is stored, as the low one is already zero: 1024 is 0x0400, so a 4 goes
    // into the second byte.
    measureSpec[FINALE_MEASURE_SPEC_BEAT_LENGTH + 1] = FINALE_UNITS_PER_QUARTER >> 8;
    std::memcpy(buffer, measureSpec, sizeof measureSpec);
    return 1;
}

void HostLoadText(std::uint32_t tag, std::int16_t textId1, std::int16_t textId2, char* buffer,
                  std::int32_t capacity, std::int32_t*, std::int32_t, std::int32_t, std::int32_t,
                  std::uint32_t version) {
    record("HostLoadText", hex(tag), textId1, textId2, capacity, hex(version));
    buffer[0] = '\0';
}

int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
    record("MessageBoxA", describe(window), caption, hex(type));
    // The message text is kept only here, not in the recorded call. The strings are copied, so the
    // caller's pointers need not outlive the call.
    theHost.messageBoxes.push_back({window, text, caption, type});
    return IDOK;
}

int GetWindowTextA(HWND window, LPSTR text, int capacity) {
    record("GetWindowTextA", describe(window), capacity);
    return kelvane::test::copyOut(theHost.windowTitle, text, capacity);
}

UINT GetDlgItemTextA(HWND dialog, int controlId, LPSTR text, int capacity) {
    record("GetDlgItemTextA", describe(dialog), controlId, capacity);
    // A control without a text gets an empty entry in texts through operator[] and reads as an
    // empty string of length 0.
    return static_cast<UINT>(kelvane::test::copyOut(theHost.texts[controlId], text, capacity));
}

BOOL SetDlgItemTextA(HWND dialog, int controlId, LPCSTR text) {
    record("SetDlgItemTextA", describe(dialog), controlId, text);
    theHost.texts[controlId] = text;
    return 1;
}

BOOL CheckDlgButton(HWND dialog, int buttonId, UINT check) {
    record("CheckDlgButton", describe(dialog), buttonId, check);
    theHost.checks[buttonId] = check;
    return 1;
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA parameters) {
    record("GetSaveFileNameA", describe(parameters->hwndOwner));
    // The values are matched to SaveRequest by position, so their order must follow its
    // declaration. The block is read before the chosen path overwrites the proposed name in
    // lpstrFile.
    theHost.saveRequest = CommandHost::SaveRequest{
        parameters->lStructSize,
        parameters->hwndOwner,
        parameters->hInstance != nullptr,
        kelvane::test::filterList(parameters->lpstrFilter),
        parameters->lpstrCustomFilter != nullptr || parameters->nMaxCustFilter != 0,
        parameters->nFilterIndex,
        kelvane::test::textOrEmpty(parameters->lpstrFile),
        parameters->nMaxFile,
        parameters->lpstrFileTitle != nullptr || parameters->nMaxFileTitle != 0,
        parameters->lpstrInitialDir != nullptr,
        kelvane::test::textOrEmpty(parameters->lpstrTitle),
        parameters->Flags,
        kelvane::test::textOrEmpty(parameters->lpstrDefExt),
        parameters->lpfnHook != nullptr || parameters->lpTemplateName != nullptr,
        parameters->lCustData,
    };
    // Zero is the answer for a cancelled dialog; the proposed name then stays in the caller's
    // buffer.
    if (!theHost.savePath) {
        return 0;
    }
    kelvane::test::copyOut(*theHost.savePath, parameters->lpstrFile, static_cast<int>(parameters->nMaxFile));
    return 1;
}

} // extern "C"
