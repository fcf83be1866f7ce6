#include "HostDouble.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace kelvane::test {

namespace {

// Room for the frames of one double: mapped without access, each frame made readable as it is laid
// out, the page behind it left unreadable.
constexpr std::size_t arenaSize = 256u << 20;
constexpr std::int32_t contextBase = 7000;

HostDouble* activeHost = nullptr;

HostDouble& host() {
    if (activeHost == nullptr) {
        std::fputs("a host function was called without a HostDouble\n", stderr);
        std::abort();
    }
    return *activeHost;
}

// "Name(a,b,...)" from the arguments as a stream writes them.
template <typename... Args> std::string callText(const char* name, const Args&... args) {
    std::ostringstream call;
    call << name << '(';
    const char* separator = "";
    ((call << separator << args, separator = ","), ...);
    call << ')';
    return call.str();
}

std::string hex(std::uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

std::string describe(HWND window) {
    if (window == nullptr) {
        return "null";
    }
    if (window == HostDouble::dialogWindow()) {
        return "dialog";
    }
    return window == HostDouble::ownerWindow() ? "owner" : "unknown";
}

// Copies text as Win32 does: at most capacity - 1 characters and a NUL.
int copyOut(const std::string& text, char* buffer, int capacity) {
    if (capacity <= 0) {
        return 0;
    }
    const int length = std::min(static_cast<int>(text.size()), capacity - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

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

std::string tagName(std::uint32_t tag) {
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        name += static_cast<char>((tag >> shift) & 0xFF);
    }
    return name;
}

HostDouble::HostDouble() {
    if (activeHost != nullptr) {
        throw std::logic_error("a second HostDouble while one is alive");
    }
    // Entry arrays are addressed with 32 bits by the EntryFrame, so they must lie below 4 GiB.
    void* arena =
        mmap(nullptr, arenaSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT, -1, 0);
    if (arena == MAP_FAILED) {
        throw std::runtime_error("no memory below 4 GiB for the host's records");
    }
    arena_ = static_cast<unsigned char*>(arena);
    activeHost = this;
}

HostDouble::~HostDouble() {
    activeHost = nullptr;
    munmap(arena_, arenaSize);
}

HWND HostDouble::dialogWindow() {
    static char window;
    return reinterpret_cast<HWND>(&window);
}

HWND HostDouble::ownerWindow() {
    static char window;
    return reinterpret_cast<HWND>(&window);
}

void HostDouble::setMeasureSpec(int measure, int beats, int beatLength) {
    std::vector<unsigned char> measureSpec(FINALE_MEASURE_SPEC_SIZE, 0xEE); // unread bytes are not zero
    writeMeasureSpec(measureSpec.data(),
                     {static_cast<std::int16_t>(beats), static_cast<std::int16_t>(beatLength)});
    measureSpecs_[measure] = measureSpec;
}

void HostDouble::setKey(int staff, int measure, std::int16_t keyCode) {
    keys_[{staff, measure}] = keyCode;
}

// A frame record at the start of fresh pages and room for entryCount entries at their end, so that a
// read past the last entry meets the unreadable page behind them.
unsigned char* HostDouble::mapFrame(std::size_t entryCount, unsigned char** entries) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t entryBytes = entryCount * FINALE_ENTRY_SIZE;
    const std::size_t used = (FINALE_FRAME_SIZE + entryBytes + page - 1) / page * page;
    if (arenaUsed_ + used + page > arenaSize) {
        throw std::runtime_error("host arena full");
    }
    unsigned char* frame = arena_ + arenaUsed_;
    if (mprotect(frame, used, PROT_READ | PROT_WRITE) != 0) {
        throw std::runtime_error("cannot make the host's records writable");
    }
    arenaUsed_ += used + page;
    std::memset(frame, 0xEE, FINALE_FRAME_SIZE);
    *entries = frame + used - entryBytes;
    return frame;
}

void HostDouble::keepFrame(int staff, int measure, int layer, unsigned char* frame) {
    frames_[{staff, measure, layer}].push_back(frame);
    frameOwners_[frame] = {staff, measure, layer};
}

void HostDouble::addFrame(int staff, int measure, int layer, const std::vector<EntrySpec>& entries,
                          std::optional<int> countOverride) {
    unsigned char* array = nullptr;
    unsigned char* frame = mapFrame(entries.size(), &array);
    writeFrame(frame, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(array)),
               static_cast<std::int16_t>(countOverride.value_or(static_cast<int>(entries.size()))));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntrySpec& given = entries[i];
        unsigned char* entry = array + i * FINALE_ENTRY_SIZE;
        std::memset(entry, 0, FINALE_ENTRY_SIZE);
        EntryFields fields;
        fields.number = given.number;
        fields.dura = static_cast<std::int16_t>(given.dura);
        fields.ef = given.ef;
        fields.xef = static_cast<std::uint16_t>(given.xef);
        fields.numNotes = static_cast<std::int16_t>(
            given.numNotesOverride != -1 ? given.numNotesOverride : static_cast<int>(given.notes.size()));
        fields.elldur = given.elldur;
        fields.actdur = given.actdur;
        writeEntry(entry, fields);
        writeInt16(entry, FINALE_ENTRY_UNREAD, 0x5A5A);
        writeInt16(entry, FINALE_ENTRY_TAIL, 0x5A5A);
        for (std::size_t n = 0; n < given.notes.size() && n < FINALE_ENTRY_NOTE_CAPACITY; ++n) {
            const NoteSpec& note = given.notes[n];
            unsigned char* record = entryNote(entry, static_cast<int>(n));
            writeNote(record,
                      {static_cast<std::int16_t>(note.tcd), static_cast<std::int16_t>(note.alteration),
                       static_cast<std::int16_t>(note.noteId), note.flag});
            notes_[record] = {given.number, static_cast<int>(n), note.keyNumber};
        }
    }
    keepFrame(staff, measure, layer, frame);
}

void HostDouble::addRawFrame(int staff, int measure, int layer, const std::vector<unsigned char>& entries) {
    const std::size_t count = entries.size() / FINALE_ENTRY_SIZE;
    unsigned char* array = nullptr;
    unsigned char* frame = mapFrame(count, &array);
    writeFrame(frame, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(array)),
               static_cast<std::int16_t>(count));
    std::copy_n(entries.begin(), count * FINALE_ENTRY_SIZE, array);
    rawEntries_.emplace_back(array, array + count * FINALE_ENTRY_SIZE);
    keepFrame(staff, measure, layer, frame);
}

void HostDouble::setTuplet(int entryNumber, int actual, int normal, int span) {
    std::vector<unsigned char> definition(FINALE_TUPLET_SIZE, 0);
    writeTuplet(definition.data(),
                {static_cast<std::int16_t>(actual), static_cast<std::int16_t>(normal), span});
    tuplets_[entryNumber] = definition;
}

void HostDouble::setLyric(std::uint32_t tag, int entryNumber, const std::string& syllable) {
    const int id = static_cast<int>(lyricTexts_.size()) + 1;
    lyricTextIds_[{tag, entryNumber}] = id;
    lyricTexts_[id] = syllable;
}

std::vector<std::string> HostDouble::callsOf(const std::string& function) const {
    return callsNamed({function});
}

std::vector<std::string> HostDouble::callsNamed(const std::vector<std::string>& functions) const {
    std::vector<std::string> selected;
    for (const std::string& call : calls_) {
        const std::string name = call.substr(0, call.find('('));
        if (std::find(functions.begin(), functions.end(), name) != functions.end()) {
            selected.push_back(call);
        }
    }
    return selected;
}

void HostDouble::checkVersion(const char* function, std::uint32_t version) {
    if (version != FINALE_INTERFACE_VERSION) {
        protocolErrors_.push_back(std::string(function) + ": wrong interface version " + hex(version));
    }
}

void HostDouble::runDialog(int resourceId, FinaleDialogProc callback, HWND owner, int one, int zero) {
    log(callText("HostRunDialog", resourceId, describe(owner), one, zero));
    const HWND dialog = dialogWindow();
    dialogEnded = false;
    callback(dialog, WM_INITDIALOG, 0, 0, 0);
    checksAtOpen = checks;
    textsAtOpen = texts;
    for (const auto& [controlId, text] : typedTexts) {
        texts[controlId] = text;
    }
    for (const int controlId : clicks) {
        if (dialogEnded) {
            break;
        }
        // An auto check box ticks or clears itself before it tells the dialog.
        if (auto box = checks.find(controlId); box != checks.end()) {
            box->second = box->second == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        }
        callback(dialog, WM_COMMAND, static_cast<WPARAM>(controlId), 0, 0);
    }
}

void HostDouble::endDialog(HWND dialog) {
    log(callText("HostEndDialog", describe(dialog)));
    dialogEnded = true;
}

void* HostDouble::loadFrame(int argument, int staff, int measure, int layer, int one) {
    log(callText("HostLoadFrame", argument, staff, measure, layer, one));
    if (regionArgument && argument != *regionArgument) {
        protocolErrors_.push_back("HostLoadFrame: not the region's frame argument");
    }
    ++framesOnLoan_;
    const FrameKey key{staff, measure, layer};
    const auto found = frames_.find(key);
    if (found == frames_.end()) {
        return nullptr;
    }
    const int load = loads_[key]++;
    const std::vector<unsigned char*>& versions = found->second;
    return versions[static_cast<std::size_t>(load) < versions.size() ? load : versions.size() - 1];
}

void HostDouble::releaseFrame(void* frame) {
    --framesOnLoan_;
    if (frame == nullptr) {
        log("HostReleaseFrame(null)");
        return;
    }
    const auto owner = frameOwners_.find(frame);
    if (owner == frameOwners_.end()) {
        protocolErrors_.push_back("HostReleaseFrame: not a frame of this host");
        return;
    }
    const auto& [staff, measure, layer] = owner->second;
    log(callText("HostReleaseFrame", staff, measure, layer));
}

std::int32_t HostDouble::staffContext(int staff, int zero) {
    log(callText("HostStaffContext", staff, zero));
    return contextBase + staff;
}

std::int16_t HostDouble::keyOfMeasure(int measure, std::int32_t context, int one, int zero) {
    const int staff = context - contextBase;
    log(callText("HostKeyOfMeasure", measure, "staff " + std::to_string(staff), one, zero));
    const auto found = keys_.find({staff, measure});
    return found != keys_.end() ? found->second : 0;
}

std::int16_t HostDouble::notePitch(const void* note, int keyCode) {
    const auto found = notes_.find(note);
    if (found != notes_.end()) {
        log(callText("HostNotePitch",
                     "entry " + std::to_string(found->second.entryNumber) + " note " +
                         std::to_string(found->second.noteIndex),
                     "key " + std::to_string(keyCode)));
        return static_cast<std::int16_t>(found->second.keyNumber);
    }
    const auto* bytes = static_cast<const unsigned char*>(note);
    const bool inRawFrame = std::any_of(rawEntries_.begin(), rawEntries_.end(), [&](const auto& span) {
        return bytes >= span.first && bytes < span.second;
    });
    if (!inRawFrame || !pitchOfRawNote) {
        protocolErrors_.push_back("HostNotePitch: not a note inside one of this host's entries");
        return 0;
    }
    log(callText("HostNotePitch", "raw note", "key " + std::to_string(keyCode)));
    return pitchOfRawNote();
}

std::int16_t HostDouble::loadRecord(std::uint32_t tag, const void* key, void* buffer, std::int32_t* size) {
    if (tag == FINALE_TAG_MEASURE_SPEC) {
        return loadMeasureSpec(key, buffer, size) ? 1 : 0;
    }
    if (tag == FINALE_TAG_TUPLET) {
        return loadTupletDefinition(key, buffer, size) ? 1 : 0;
    }
    return loadLyricAssignment(tag, key, buffer, size) ? 1 : 0;
}

bool HostDouble::loadMeasureSpec(const void* key, void* buffer, const std::int32_t* size) {
    const int measure = readMeasureSpecKey(key);
    log(callText("HostLoadRecord", "SOMS", measure));
    if (readInt16(key, FINALE_MEASURE_SPEC_KEY_ZERO) != 0 || *size != FINALE_MEASURE_SPEC_SIZE) {
        protocolErrors_.push_back("HostLoadRecord: malformed MeasureSpec request");
        return false;
    }
    const auto found = measureSpecs_.find(measure);
    if (found == measureSpecs_.end()) {
        return false;
    }
    std::memcpy(buffer, found->second.data(), FINALE_MEASURE_SPEC_SIZE);
    return true;
}

bool HostDouble::loadTupletDefinition(const void* key, void* buffer, const std::int32_t* size) {
    const std::int32_t entryNumber = readInt32(key, FINALE_TUPLET_KEY_ENTRY);
    log(callText("HostLoadRecord", "edtp", entryNumber));
    if (readInt16(key, FINALE_TUPLET_KEY_ZERO) != 0 || *size != FINALE_TUPLET_SIZE) {
        protocolErrors_.push_back("HostLoadRecord: malformed TupletDefinition request");
        return false;
    }
    const auto found = tuplets_.find(entryNumber);
    if (found == tuplets_.end()) {
        return false;
    }
    std::memcpy(buffer, found->second.data(), FINALE_TUPLET_SIZE);
    return true;
}

bool HostDouble::loadLyricAssignment(std::uint32_t tag, const void* key, void* buffer,
                                     const std::int32_t* size) {
    const int entryNumber = readLyricKey(key);
    log(callText("HostLoadRecord", tagName(tag), entryNumber));
    if (readInt16(key, FINALE_LYRIC_KEY_ZERO) != 0 || *size != FINALE_LYRIC_ASSIGNMENT_SIZE) {
        protocolErrors_.push_back("HostLoadRecord: malformed LyricAssignment request");
        return false;
    }
    std::optional<LyricAssignmentFields> assignment;
    if (lyricAssignment) {
        assignment = lyricAssignment(tag, entryNumber);
    } else if (const auto found = lyricTextIds_.find({tag, entryNumber}); found != lyricTextIds_.end()) {
        assignment = {static_cast<std::int16_t>(found->second), static_cast<std::int16_t>(-found->second)};
    }
    if (!assignment) {
        return false;
    }
    unsigned char record[FINALE_LYRIC_ASSIGNMENT_SIZE];
    std::memset(record, 0xEE, sizeof record);
    writeLyricAssignment(record, *assignment);
    std::memcpy(buffer, record, sizeof record);
    return true;
}

void HostDouble::loadText(std::uint32_t tag, int textId1, int textId2, char* buffer, std::int32_t capacity,
                          const std::int32_t* zero, int unused1, int unused2, int unused3) {
    log(callText("HostLoadText", tagName(tag), textId1, textId2));
    if (capacity != FINALE_LYRIC_TEXT_CAPACITY || *zero != 0 || unused1 != 0 || unused2 != 0 ||
        unused3 != 0) {
        protocolErrors_.push_back("HostLoadText: unexpected arguments");
    }
    std::string text;
    if (lyricText) {
        text = lyricText(static_cast<std::int16_t>(textId1));
    } else {
        if (textId2 != -textId1) {
            protocolErrors_.push_back("HostLoadText: not the text ids of an assignment");
        }
        const auto found = lyricTexts_.find(textId1);
        text = found != lyricTexts_.end() ? found->second : "";
    }
    if (unterminatedTexts_) {
        for (std::int32_t i = 0; i < capacity; ++i) {
            buffer[i] = text.empty() ? 'x' : text[static_cast<std::size_t>(i) % text.size()];
        }
        return;
    }
    copyOut(text, buffer, capacity);
}

int HostDouble::messageBox(HWND owner, const char* text, const char* caption, UINT type) {
    log(callText("MessageBoxA", describe(owner), text, caption, hex(type)));
    messageBoxes.push_back({owner, text, caption, type});
    return IDOK;
}

int HostDouble::windowText(HWND window, char* text, int capacity) {
    log(callText("GetWindowTextA", describe(window), capacity));
    return copyOut(windowTitle, text, capacity);
}

UINT HostDouble::dialogItemText(HWND dialog, int controlId, char* text, int capacity) {
    log(callText("GetDlgItemTextA", describe(dialog), controlId, capacity));
    return static_cast<UINT>(copyOut(texts[controlId], text, capacity));
}

void HostDouble::setDialogItemText(HWND dialog, int controlId, const char* text) {
    log(callText("SetDlgItemTextA", describe(dialog), controlId, text));
    texts[controlId] = text;
}

void HostDouble::checkDialogButton(HWND dialog, int buttonId, UINT check) {
    log(callText("CheckDlgButton", describe(dialog), buttonId, check));
    checks[buttonId] = check;
}

bool HostDouble::saveFileName(const OPENFILENAMEA& parameters, char* file) {
    log(callText("GetSaveFileNameA", describe(parameters.hwndOwner)));
    saveRequest = SaveRequest{
        parameters.lStructSize,
        parameters.hwndOwner,
        parameters.hInstance != nullptr,
        filterList(parameters.lpstrFilter),
        parameters.lpstrCustomFilter != nullptr || parameters.nMaxCustFilter != 0,
        parameters.nFilterIndex,
        textOrEmpty(parameters.lpstrFile),
        parameters.nMaxFile,
        parameters.lpstrFileTitle != nullptr || parameters.nMaxFileTitle != 0,
        parameters.lpstrInitialDir != nullptr,
        textOrEmpty(parameters.lpstrTitle),
        parameters.Flags,
        textOrEmpty(parameters.lpstrDefExt),
        parameters.lpfnHook != nullptr || parameters.lpTemplateName != nullptr,
        parameters.lCustData,
    };
    if (!savePath) {
        return false;
    }
    copyOut(*savePath, file, static_cast<int>(parameters.nMaxFile));
    return true;
}

} // namespace kelvane::test

using kelvane::test::host;

extern "C" {

void HostRunDialog(int16_t resourceId, FinaleDialogProc callback, HWND owner, int32_t one, int32_t zero,
                   uint32_t version) {
    host().checkVersion("HostRunDialog", version);
    host().runDialog(resourceId, callback, owner, one, zero);
}

void HostEndDialog(HWND dialog, uint32_t version) {
    host().checkVersion("HostEndDialog", version);
    host().endDialog(dialog);
}

void* HostLoadFrame(int16_t regionArgument, int16_t staff, int16_t measure, int16_t layer, int32_t one,
                    uint32_t version) {
    host().checkVersion("HostLoadFrame", version);
    return host().loadFrame(regionArgument, staff, measure, layer, one);
}

void HostReleaseFrame(void* frame, uint32_t version) {
    host().checkVersion("HostReleaseFrame", version);
    host().releaseFrame(frame);
}

int32_t HostStaffContext(int16_t staff, int32_t zero, uint32_t version) {
    host().checkVersion("HostStaffContext", version);
    return host().staffContext(staff, zero);
}

int16_t HostKeyOfMeasure(int16_t measure, int32_t staffContext, int32_t one, int32_t zero, uint32_t version) {
    host().checkVersion("HostKeyOfMeasure", version);
    return host().keyOfMeasure(measure, staffContext, one, zero);
}

int16_t HostNotePitch(const void* entryNote, int16_t keyCode, uint32_t version) {
    host().checkVersion("HostNotePitch", version);
    return host().notePitch(entryNote, keyCode);
}

int16_t HostLoadRecord(uint32_t tag, const void* key, void* buffer, int32_t* size, uint32_t version) {
    host().checkVersion("HostLoadRecord", version);
    return host().loadRecord(tag, key, buffer, size);
}

void HostLoadText(uint32_t tag, int16_t textId1, int16_t textId2, char* buffer, int32_t capacity,
                  int32_t* zero, int32_t unused1, int32_t unused2, int32_t unused3, uint32_t version) {
    host().checkVersion("HostLoadText", version);
    host().loadText(tag, textId1, textId2, buffer, capacity, zero, unused1, unused2, unused3);
}

int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
    return host().messageBox(window, text, caption, type);
}

int GetWindowTextA(HWND window, LPSTR text, int capacity) {
    return host().windowText(window, text, capacity);
}

UINT GetDlgItemTextA(HWND dialog, int controlId, LPSTR text, int capacity) {
    return host().dialogItemText(dialog, controlId, text, capacity);
}

BOOL SetDlgItemTextA(HWND dialog, int controlId, LPCSTR text) {
    host().setDialogItemText(dialog, controlId, text);
    return 1;
}

BOOL CheckDlgButton(HWND dialog, int buttonId, UINT check) {
    host().checkDialogButton(dialog, buttonId, check);
    return 1;
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA parameters) {
    return host().saveFileName(*parameters, parameters->lpstrFile) ? 1 : 0;
}

} // extern "C"
