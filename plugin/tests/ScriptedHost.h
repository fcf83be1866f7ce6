#pragma once

#include <cstdint>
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

// The host double: defines the nine host functions and MessageBoxA while an instance is alive,
// hands out real byte layouts (entry arrays below 4 GiB), and records every call in order.
class ScriptedHost {
public:
    ScriptedHost();
    ~ScriptedHost();
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    // The MeasureSpec of a measure; measures without one are not found.
    void setMeasureSpec(int measure, int beats, int beatLength);
    // The key code in effect for a staff and measure (0 when not set).
    void setKey(int staff, int measure, std::int16_t keyCode);
    // The frame of a staff, measure and layer; each call adds the frame for the next load, the last
    // frame given is handed out again for every later load. Without any, the host returns null.
    // countOverride, when given, is written as the frame's count instead of the number of entries.
    void addFrame(int staff, int measure, int layer, const std::vector<EntrySpec>& entries,
                  std::optional<int> countOverride = std::nullopt);
    // A lyric assignment under tag for an entry, and the syllable it points to.
    void setLyric(std::uint32_t tag, int entryNumber, const std::string& syllable);
    // The TupletDefinition of the tuplet that begins at an entry.
    void setTuplet(int entryNumber, int actual, int normal, int span);
    // Makes HostLoadText fill the whole buffer without a terminating NUL.
    void setUnterminatedTexts() { unterminatedTexts_ = true; }

    // Every host call so far, in order, e.g. "HostLoadFrame(7,1,2,0,1)".
    const std::vector<std::string>& calls() const { return calls_; }
    // Calls of one function only (the name up to the bracket).
    std::vector<std::string> callsOf(const std::string& function) const;
    // Anything a plug-in did against the interface: wrong version, unknown frame, wrong sizes.
    const std::vector<std::string>& protocolErrors() const { return protocolErrors_; }
    // Frames loaded and not yet released.
    int framesOnLoan() const { return framesOnLoan_; }

    // Implementation of the host functions; called by the C entry points.
    void* loadFrame(int regionArgument, int staff, int measure, int layer, int one);
    void releaseFrame(void* frame);
    std::int32_t staffContext(int staff, int zero);
    std::int16_t keyOfMeasure(int measure, std::int32_t context, int one, int zero);
    std::int16_t notePitch(const void* note, int keyCode);
    std::int16_t loadRecord(std::uint32_t tag, const void* key, void* buffer, std::int32_t* size);
    void loadText(std::uint32_t tag, int textId1, int textId2, char* buffer, std::int32_t capacity,
                  const std::int32_t* zero, int unused1, int unused2, int unused3);
    int messageBox(const void* owner, const char* text, const char* caption, unsigned type);
    void checkVersion(const char* function, std::uint32_t version);

private:
    using FrameKey = std::tuple<int, int, int>;
    struct NoteInfo {
        int entryNumber;
        int noteIndex;
        int keyNumber;
    };

    unsigned char* allocate(std::size_t size);
    unsigned char* layOutFrame(const std::vector<EntrySpec>& entries, std::optional<int> countOverride);
    void log(const std::string& call) { calls_.push_back(call); }

    unsigned char* arena_ = nullptr;
    std::size_t arenaUsed_ = 0;
    std::map<FrameKey, std::vector<unsigned char*>> frames_;
    std::map<FrameKey, int> loads_;
    std::map<const void*, FrameKey> frameOwners_;
    std::map<const void*, NoteInfo> notes_;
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
