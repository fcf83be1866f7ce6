#include "ScriptedHost.h"

#include "kelvane/FinaleHostApi.h"
#include "kelvane/RecordFields.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kelvane::test {

namespace {

constexpr std::size_t arenaSize = 8u << 20;
// Staff 2 gets context 7002. A plain staff number passed as a context turns into a negative staff,
// 2 - 7000 = -6998, which shows in the log.
constexpr std::int32_t contextBase = 7000;

// Set by the constructor and cleared by the destructor. Only one host may live at a time: a second
// would take over the calls, and either destructor would leave none.
ScriptedHost* activeHost = nullptr;

ScriptedHost& host() {
    if (activeHost == nullptr) {
        std::fputs("a host function was called without a ScriptedHost\n", stderr);
        std::abort();
    }
    return *activeHost;
}

// The parameters are long so that patterns can use %ld whatever integer type the caller has.
// snprintf ignores arguments the pattern does not use.
std::string format(const char* pattern, long a, long b = 0, long c = 0, long d = 0, long e = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c, d, e);
    return text;
}

} // namespace

std::string tagName(std::uint32_t tag) {
    std::string name;
    // The highest byte comes first: 0x41424344 gives ABCD.
    for (int shift = 24; shift >= 0; shift -= 8) {
        name += static_cast<char>((tag >> shift) & 0xFF);
    }
    return name;
}

ScriptedHost::ScriptedHost() {
    // Entry arrays are addressed with 32 bits by the EntryFrame, so they must lie below 4 GiB.
    void* arena =
        mmap(nullptr, arenaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (arena == MAP_FAILED) {
        throw std::runtime_error("no memory below 4 GiB for the host's records");
    }
    arena_ = static_cast<unsigned char*>(arena);
    // Comes last because no destructor would run to clear the pointer if the constructor threw.
    activeHost = this;
}

ScriptedHost::~ScriptedHost() {
    activeHost = nullptr;
    munmap(arena_, arenaSize);
}

unsigned char* ScriptedHost::allocate(std::size_t size) {
    if (arenaUsed_ + size > arenaSize) {
        throw std::runtime_error("host arena full");
    }
    unsigned char* bytes = arena_ + arenaUsed_;
    // Keeps each block on a multiple of 16: an Entry of 146 bytes uses up 160. Blocks are not
    // given back singly; the arena goes as a whole.
    arenaUsed_ += (size + 15) & ~std::size_t{15};
    return bytes;
}

void ScriptedHost::setMeasureSpec(int measure, int beats, int beatLength) {
    std::vector<unsigned char> measureSpec(FINALE_MEASURE_SPEC_SIZE, 0xEE); // unread bytes are not zero
    writeMeasureSpec(measureSpec.data(),
                     {static_cast<std::int16_t>(beats), static_cast<std::int16_t>(beatLength)});
    measureSpecs_[measure] = measureSpec;
}

void ScriptedHost::setKey(int staff, int measure, std::int16_t keyCode) {
    keys_[{staff, measure}] = keyCode;
}

unsigned char* ScriptedHost::layOutFrame(const std::vector<EntrySpec>& entries,
                                         std::optional<int> countOverride) {
    unsigned char* frame = allocate(FINALE_FRAME_SIZE);
    std::memset(frame, 0xEE, FINALE_FRAME_SIZE);
    // An empty frame still gets room for one entry, since a block of size 0 would share its
    // address with the next one.
    unsigned char* array = allocate(FINALE_ENTRY_SIZE * (entries.empty() ? 1 : entries.size()));
    // The address fits into 32 bits because of where the arena lies. countOverride lets the frame
    // claim another number of entries than it has.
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
        // -1 means no override, so numNotes follows the notes given. With 13 notes it says 13,
        // though the loop below stores only the 12 that fit.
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
            // The record's address is the key, so HostNotePitch answers for pointers into these
            // entries but not for a copy of a note.
            notes_[record] = {given.number, static_cast<int>(n), note.keyNumber};
        }
    }
    return frame;
}

void ScriptedHost::addFrame(int staff, int measure, int layer, const std::vector<EntrySpec>& entries,
                            std::optional<int> countOverride) {
    unsigned char* frame = layOutFrame(entries, countOverride);
    // A second call for the same place adds a version instead of replacing the first; loadFrame
    // hands them out in order.
    frames_[{staff, measure, layer}].push_back(frame);
    frameOwners_[frame] = {staff, measure, layer};
}

void ScriptedHost::setLyric(std::uint32_t tag, int entryNumber, const std::string& syllable) {
    // Ids start at 1, which keeps the pair of id and -id distinct. Setting the same tag and entry
    // again points them to a new id.
    const int id = static_cast<int>(lyricTexts_.size()) + 1;
    lyricTextIds_[{tag, entryNumber}] = id;
    lyricTexts_[id] = syllable;
}

std::vector<std::string> ScriptedHost::callsOf(const std::string& function) const {
    std::vector<std::string> selected;
    for (const std::string& call : calls_) {
        // The bracket is part of the comparison, so asking for HostLoad does not select calls of
        // HostLoadFrame.
        if (call.compare(0, function.size() + 1, function + "(") == 0) {
            selected.push_back(call);
        }
    }
    return selected;
}

void ScriptedHost::checkVersion(const char* function, std::uint32_t version) {
    if (version != FINALE_INTERFACE_VERSION) {
        protocolErrors_.push_back(std::string(function) + ": wrong interface version");
    }
}

void* ScriptedHost::loadFrame(int regionArgument, int staff, int measure, int layer, int one) {
    log(format("HostLoadFrame(%ld,%ld,%ld,%ld,%ld)", regionArgument, staff, measure, layer, one));
    // Counted even when null is returned, so null frames must be released too for the count to
    // come back to zero.
    ++framesOnLoan_;
    const FrameKey key{staff, measure, layer};
    const auto found = frames_.find(key);
    if (found == frames_.end()) {
        return nullptr;
    }
    // Counts the earlier loads of this place. With two versions, loads 0, 1 and 2 get the first,
    // the second and the second again.
    const int load = loads_[key]++;
    const std::vector<unsigned char*>& versions = found->second;
    return versions[static_cast<std::size_t>(load) < versions.size() ? load : versions.size() - 1];
}

void ScriptedHost::releaseFrame(void* frame) {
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
    log(format("HostReleaseFrame(%ld,%ld,%ld)", staff, measure, layer));
}

std::int32_t ScriptedHost::staffContext(int staff, int zero) {
    log(format("HostStaffContext(%ld,%ld)", staff, zero));
    return contextBase + staff;
}

std::int16_t ScriptedHost::keyOfMeasure(int measure, std::int32_t context, int one, int zero) {
    const int staff = context - contextBase;
    log(format("HostKeyOfMeasure(%ld,staff %ld,%ld,%ld)", measure, staff, one, zero));
    const auto found = keys_.find({staff, measure});
    // Without a scripted key the answer is 0, the code that writeKey spells as C.
    return found != keys_.end() ? found->second : 0;
}

std::int16_t ScriptedHost::notePitch(const void* note, int keyCode) {
    const auto found = notes_.find(note);
    if (found == notes_.end()) {
        protocolErrors_.push_back("HostNotePitch: not a note inside one of this host's entries");
        return 0;
    }
    // The key is only logged; the result is the keyNumber scripted for the note, whatever key is
    // asked for.
    log(format("HostNotePitch(entry %ld note %ld,key %ld)", found->second.entryNumber,
               found->second.noteIndex, keyCode));
    return static_cast<std::int16_t>(found->second.keyNumber);
}

void ScriptedHost::setTuplet(int entryNumber, int actual, int normal, int span) {
    std::vector<unsigned char> definition(FINALE_TUPLET_SIZE, 0);
    writeTuplet(definition.data(),
                {static_cast<std::int16_t>(actual), static_cast<std::int16_t>(normal), span});
    tuplets_[entryNumber] = definition;
}

std::int16_t ScriptedHost::loadRecord(std::uint32_t tag, const void* key, void* buffer, std::int32_t* size) {
    if (tag == FINALE_TAG_MEASURE_SPEC) {
        const int measure = readMeasureSpecKey(key);
        log("HostLoadRecord(SOMS," + std::to_string(measure) + ")");
        if (readInt16(key, FINALE_MEASURE_SPEC_KEY_ZERO) != 0 || *size != FINALE_MEASURE_SPEC_SIZE) {
            protocolErrors_.push_back("HostLoadRecord: malformed MeasureSpec request");
        }
        const auto found = measureSpecs_.find(measure);
        if (found == measureSpecs_.end()) {
            return 0;
        }
        std::memcpy(buffer, found->second.data(), FINALE_MEASURE_SPEC_SIZE);
        return 1;
    }
    if (tag == FINALE_TAG_TUPLET) {
        const std::int32_t entryNumber = readInt32(key, FINALE_TUPLET_KEY_ENTRY);
        log("HostLoadRecord(edtp," + std::to_string(entryNumber) + ")");
        if (readInt16(key, FINALE_TUPLET_KEY_ZERO) != 0 || *size != FINALE_TUPLET_SIZE) {
            protocolErrors_.push_back("HostLoadRecord: malformed TupletDefinition request");
        }
        const auto found = tuplets_.find(entryNumber);
        if (found == tuplets_.end()) {
            return 0;
        }
        std::memcpy(buffer, found->second.data(), FINALE_TUPLET_SIZE);
        return 1;
    }
    const int entryNumber = readLyricKey(key);
    log("HostLoadRecord(" + tagName(tag) + "," + std::to_string(entryNumber) + ")");
    if (readInt16(key, FINALE_LYRIC_KEY_ZERO) != 0 || *size != FINALE_LYRIC_ASSIGNMENT_SIZE) {
        protocolErrors_.push_back("HostLoadRecord: malformed LyricAssignment request");
    }
    const auto found = lyricTextIds_.find({tag, entryNumber});
    if (found == lyricTextIds_.end()) {
        return 0;
    }
    unsigned char assignment[FINALE_LYRIC_ASSIGNMENT_SIZE];
    std::memset(assignment, 0xEE, sizeof assignment);
    writeLyricAssignment(
        assignment, {static_cast<std::int16_t>(found->second), static_cast<std::int16_t>(-found->second)});
    std::memcpy(buffer, assignment, sizeof assignment);
    return 1;
}

void ScriptedHost::loadText(std::uint32_t tag, int textId1, int textId2, char* buffer, std::int32_t capacity,
                            const std::int32_t* zero, int unused1, int unused2, int unused3) {
    log("HostLoadText(" + tagName(tag) + "," + std::to_string(textId1) + "," + std::to_string(textId2) + ")");
    if (capacity != FINALE_LYRIC_TEXT_CAPACITY || *zero != 0 || unused1 != 0 || unused2 != 0 ||
        unused3 != 0 || textId2 != -textId1) {
        protocolErrors_.push_back("HostLoadText: unexpected arguments");
    }
    const auto found = lyricTexts_.find(textId1);
    const std::string text = found != lyricTexts_.end() ? found->second : "";
    // Fills the buffer to the end without a NUL: "ab" becomes abab and so on. An empty text needs
    // the x, as the modulo would divide by zero.
    if (unterminatedTexts_) {
        for (std::int32_t i = 0; i < capacity; ++i) {
            buffer[i] = text.empty() ? 'x' : text[static_cast<std::size_t>(i) % text.size()];
        }
        return;
    }
    // Cuts the text to capacity - 1 characters and ends it with a NUL. An unknown id gives an
    // empty text.
    std::snprintf(buffer, static_cast<std::size_t>(capacity), "%s", text.c_str());
}

int ScriptedHost::messageBox(const void* owner, const char* text, const char* caption, unsigned type) {
    char line[512];
    // Logs only whether there is an owner, as the value of a handle cannot be predicted by a test.
    std::snprintf(line, sizeof line, "MessageBoxA(%s,%s,%s,0x%X)", owner != nullptr ? "owner" : "null", text,
                  caption, type);
    log(line);
    return IDOK;
}

} // namespace kelvane::test

using kelvane::test::host;

extern "C" {

void* HostLoadFrame(int16_t regionArgument, int16_t staff, int16_t measure, int16_t layer, int32_t one,
                    uint32_t version) {
    // A wrong version is recorded, but the call still goes ahead; the other versioned functions
    // work the same way.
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

// Turns a message box into a log line that is answered with IDOK at once, so no test waits for a
// click.
int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
    return host().messageBox(window, text, caption, type);
}
}
