#pragma once

#include "kelvane/FinaleHostApi.h"
#include "kelvane/RecordFields.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace kelvane::test {

// One note of an entry, in the host's terms.
struct NoteSpec {
    int tcd = 0;            // diatonic step from the key's tonic
    int keyNumber = 60;     // what HostNotePitch answers for this note
    std::uint32_t flag = 0; // tie bits
    int alteration = 0;     // shown in debug comments only
    int noteId = 0;         // shown in debug comments only
};

// One entry, in the host's terms; laid out by the host as a 146-byte Entry.
struct EntrySpec {
    int number = 0;
    int dura = 1024;
    std::uint32_t ef = 0;
    int elldur = 0;
    int actdur = 1024;
    std::vector<NoteSpec> notes;
    int xef = 0;
    int numNotesOverride = -1; // when not -1, written as numNotes instead of notes.size()
};

// The Finale host and the Windows calls of the plug-in, as one scriptable double for the plug-in's
// tests and the fuzz harness. While an instance is alive (one at a time), the fifteen functions of the
// program (the nine host functions, MessageBoxA and the five dialog calls) act on it: it hands out the
// score records it was given in the host's byte layouts, runs the options dialog with the texts and
// clicks it was given, answers the save dialog, checks the interface version and the arguments, and
// records every call in order. Each frame's entries end at a page that cannot be read, below 4 GiB.
class HostDouble {
public:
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

    HostDouble();
    ~HostDouble();
    HostDouble(const HostDouble&) = delete;
    HostDouble& operator=(const HostDouble&) = delete;

    // The windows the double knows: the dialog it runs, and the owner window a test hands the plug-in.
    static HWND dialogWindow();
    static HWND ownerWindow();

    // The score. The MeasureSpec of a measure; measures without one are not found.
    void setMeasureSpec(int measure, int beats, int beatLength);
    // The key code in effect for a staff and measure (0 when not set).
    void setKey(int staff, int measure, std::int16_t keyCode);
    // The frame of a staff, measure and layer; each call adds the frame for the next load, the last
    // frame given is handed out again for every later load. Without any, the host returns null.
    // countOverride, when given, is written as the frame's count instead of the number of entries.
    void addFrame(int staff, int measure, int layer, const std::vector<EntrySpec>& entries,
                  std::optional<int> countOverride = std::nullopt);
    // The same with entries of raw bytes (146 a piece), whose notes HostNotePitch answers with
    // pitchOfRawNote.
    void addRawFrame(int staff, int measure, int layer, const std::vector<unsigned char>& entries);
    // A lyric assignment under tag for an entry, and the syllable it points to.
    void setLyric(std::uint32_t tag, int entryNumber, const std::string& syllable);
    // The TupletDefinition of the tuplet that begins at an entry.
    void setTuplet(int entryNumber, int actual, int normal, int span);
    // Makes HostLoadText fill the whole buffer without a terminating NUL.
    void setUnterminatedTexts() { unterminatedTexts_ = true; }

    // Answers that a script gives instead of the records above, when set: the pitch of a note of a
    // raw frame; the lyric assignment under a tag for an entry (none: not found); the text of a
    // lyric text id.
    std::function<std::int16_t()> pitchOfRawNote;
    std::function<std::optional<LyricAssignmentFields>(std::uint32_t tag, std::int32_t entryNumber)>
        lyricAssignment;
    std::function<std::string(std::int16_t textId)> lyricText;
    // When set, the region argument that every HostLoadFrame must pass.
    std::optional<int> regionArgument;

    // The dialog: the user first types these texts into edit fields, then clicks these controls.
    std::map<int, std::string> typedTexts;
    std::vector<int> clicks = {IDOK};
    // The title of the document window.
    std::string windowTitle = "Finale - [Song.MUS]";
    // The path the user chooses in the save dialog; none: the user cancels.
    std::optional<std::string> savePath;

    // What the dialog window holds: check boxes and edit texts as the callback set them, and as they
    // were right after the dialog opened; whether the dialog was ended.
    std::map<int, UINT> checks;
    std::map<int, std::string> texts;
    std::map<int, UINT> checksAtOpen;
    std::map<int, std::string> textsAtOpen;
    bool dialogEnded = false;
    std::optional<SaveRequest> saveRequest;
    std::vector<MessageBox> messageBoxes;

    // Every call so far, in order, e.g. "HostLoadFrame(7,1,2,0,1)".
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // The calls of one function, or of any of some functions (the names up to the bracket), in order.
    std::vector<std::string> callsOf(const std::string& function) const;
    std::vector<std::string> callsNamed(const std::vector<std::string>& functions) const;
    // Everything the plug-in did against the interface: wrong version, unknown frame, wrong sizes.
    const std::vector<std::string>& protocolErrors() const { return protocolErrors_; }
    // Frames loaded and not yet released.
    int framesOnLoan() const { return framesOnLoan_; }

    // The functions of the interface, called by their C entry points.
    void checkVersion(const char* function, std::uint32_t version);
    void runDialog(int resourceId, FinaleDialogProc callback, HWND owner, int one, int zero);
    void endDialog(HWND dialog);
    void* loadFrame(int argument, int staff, int measure, int layer, int one);
    void releaseFrame(void* frame);
    std::int32_t staffContext(int staff, int zero);
    std::int16_t keyOfMeasure(int measure, std::int32_t context, int one, int zero);
    std::int16_t notePitch(const void* note, int keyCode);
    std::int16_t loadRecord(std::uint32_t tag, const void* key, void* buffer, std::int32_t* size);
    void loadText(std::uint32_t tag, int textId1, int textId2, char* buffer, std::int32_t capacity,
                  const std::int32_t* zero, int unused1, int unused2, int unused3);
    int messageBox(HWND owner, const char* text, const char* caption, UINT type);
    int windowText(HWND window, char* text, int capacity);
    UINT dialogItemText(HWND dialog, int controlId, char* text, int capacity);
    void setDialogItemText(HWND dialog, int controlId, const char* text);
    void checkDialogButton(HWND dialog, int buttonId, UINT check);
    bool saveFileName(const OPENFILENAMEA& parameters, char* file);

private:
    using FrameKey = std::tuple<int, int, int>;
    struct NoteInfo {
        int entryNumber;
        int noteIndex;
        int keyNumber;
    };

    unsigned char* mapFrame(std::size_t entryCount, unsigned char** entries);
    void keepFrame(int staff, int measure, int layer, unsigned char* frame);
    bool loadMeasureSpec(const void* key, void* buffer, const std::int32_t* size);
    bool loadTupletDefinition(const void* key, void* buffer, const std::int32_t* size);
    bool loadLyricAssignment(std::uint32_t tag, const void* key, void* buffer, const std::int32_t* size);
    void log(const std::string& call) { calls_.push_back(call); }

    unsigned char* arena_ = nullptr;
    std::size_t arenaUsed_ = 0;
    std::map<FrameKey, std::vector<unsigned char*>> frames_;
    std::map<FrameKey, int> loads_;
    std::map<const void*, FrameKey> frameOwners_;
    std::map<const void*, NoteInfo> notes_;
    std::vector<std::pair<const unsigned char*, const unsigned char*>> rawEntries_;
    std::map<int, std::vector<unsigned char>> measureSpecs_;
    std::map<int, std::vector<unsigned char>> tuplets_;
    std::map<std::pair<int, int>, std::int16_t> keys_;
    std::map<std::pair<std::uint32_t, int>, int> lyricTextIds_;
    std::map<int, std::string> lyricTexts_;
    bool unterminatedTexts_ = false;
    std::vector<std::string> calls_;
    std::vector<std::string> protocolErrors_;
    int framesOnLoan_ = 0;
};

// The text of a tag as its four characters, most significant byte first ("SOMS").
std::string tagName(std::uint32_t tag);

} // namespace kelvane::test
