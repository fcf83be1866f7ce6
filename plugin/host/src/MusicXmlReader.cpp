#include "MusicXmlReader.h"

#include "HostPitch.h"
#include "MeasureFit.h"
#include "VoiceLayers.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <numeric>
#include <string_view>
#include <tuple>
#include <utility>

namespace kelvane::host {

namespace {

// Bounds that no real score comes near; a value beyond them is a broken file.
constexpr std::int64_t mostDivisions = 1 << 24;
constexpr std::int64_t mostVoiceNumber = 100;
constexpr int mostKeyAccidentals = 12;
constexpr int mostAlteration = 9;
constexpr std::int64_t mostTransposition = 100;
constexpr std::int64_t graceUnits = 512; // a grace note without a type is an eighth
constexpr int firstNamedVoice = mostVoiceNumber + 1;
// Positions are fractions of a whole note with a denominator of at most 2^26 (what the finest
// divisions give): any two of them, and a position and a meter, add and compare without overflow.
constexpr std::int64_t finestPosition = std::int64_t{1} << 26;
// A measure gets a meter of its real length only in units of a 64th (or of its meter's beat): a
// length of finer grain comes from rounded durations, and a meter of 1537/4096 helps no reader.
constexpr std::int64_t mostRealMeterUnit = 64;
// The bit just above the low byte, which holds the fifths in a key code.
constexpr std::int16_t minorKey = 0x100;

// A fault in the document, with the element at fault.
struct XmlFault {
    pugi::xml_node node;
    std::string message;
};

// Every refusal leaves the reader this way; parseMusicXml catches it and adds line and path.
[[noreturn]] void refuse(pugi::xml_node node, const std::string& message) {
    throw XmlFault{node, message};
}

// The element's place as a path of names with their positions among same-named siblings, as in
// "/score-partwise/part[1]/measure[3]/note[2]".
std::string pathOf(pugi::xml_node node) {
    std::string path;
    for (; node.type() == pugi::node_element; node = node.parent()) {
        std::string step = std::string("/") + node.name();
        // The root's parent is the document, not an element, so the root gets no position.
        if (node.parent().type() == pugi::node_element) {
            int position = 1;
            for (pugi::xml_node before = node.previous_sibling(node.name()); before;
                 before = before.previous_sibling(node.name())) {
                ++position;
            }
            step += "[" + std::to_string(position) + "]";
        }
        path.insert(0, step);
    }
    return path;
}

std::size_t lineAt(const std::string& text, std::ptrdiff_t offset) {
    const auto end =
        text.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<std::size_t>(std::count(text.begin(), end, '\n'));
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return std::string();
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

// Accepts text only if it is a number from end to end: "4.0", "+4", "4 " and the empty string are
// refused, and so is a number too large for 64 bits. Callers trim the text first.
std::int64_t wholeNumber(pugi::xml_node node, const std::string& text, std::int64_t least, std::int64_t most,
                         const std::string& what) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        refuse(node, what + " " + inQuotes(text) + " is not a whole number");
    }
    if (value < least || value > most) {
        refuse(node,
               what + " " + text + " lies outside " + std::to_string(least) + " to " + std::to_string(most));
    }
    return value;
}

// The whole number that element holds, within least to most.
std::int64_t numberIn(pugi::xml_node element, std::int64_t least, std::int64_t most,
                      const std::string& what) {
    return wholeNumber(element, trimmed(element.child_value()), least, most, what);
}

pugi::xml_node requiredChild(pugi::xml_node parent, const char* name) {
    const pugi::xml_node child = parent.child(name);
    if (!child) {
        refuse(parent, std::string("missing <") + name + ">");
    }
    return child;
}

// A power of two has a single bit set: 8 & 7 is 0, but 6 & 5 is 4.
bool isPowerOfTwo(std::int64_t value) {
    return value > 0 && (value & (value - 1)) == 0;
}

// A transposing part's interval from written to sounding pitch.
struct Transposition {
    int diatonic = 0;
    int chromatic = 0;
};

// Fifths that the interval adds to a key signature (a major second down, as for a B-flat clarinet,
// takes two away).
int fifthsShift(const Transposition& interval) {
    // Both tables are indexed by the step above C: the semitones of the major scale and the fifths
    // that lead to the step. F, for example, is 5 semitones up and one fifth down.
    static constexpr std::array<int, 7> majorSemitones = {0, 2, 4, 5, 7, 9, 11};
    static constexpr std::array<int, 7> fifthsOfStep = {0, 2, 4, -1, 1, 3, 5};
    // The interval is split into whole octaves, which do not change a key, and a step from 0 to 6.
    // For the clarinet, diatonic -1 and chromatic -2 give step 6, octave -1 and 10 semitones.
    const int step = stepOf(interval.diatonic);
    const int octaves = (interval.diatonic - step) / 7;
    const int semitones = interval.chromatic - 12 * octaves;
    // Each semitone by which the interval differs from the major scale's step is worth seven
    // fifths. For the clarinet that is 5 + 7 * (10 - 11) = -2.
    return fifthsOfStep[step] + 7 * (semitones - majorSemitones[step]);
}

// The notated length in host units of a MusicXML note type, none for an unknown one.
std::optional<std::int64_t> typeUnits(std::string_view type) {
    static const std::map<std::string_view, std::int64_t> units = {
        {"1024th", 4},   {"512th", 8},    {"256th", 16},   {"128th", 32},     {"64th", 64},
        {"32nd", 128},   {"16th", 256},   {"eighth", 512}, {"quarter", 1024}, {"half", 2048},
        {"whole", 4096}, {"breve", 8192}, {"long", 16384}, {"maxima", 32768}};
    const auto found = units.find(type);
    return found == units.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
}

using VoiceKey = std::pair<int, int>; // staff within the part, voice number

// Where the last entry of a part went, so that the notes of a chord join it.
struct EntryPlace {
    VoiceKey voice;
    std::size_t measure = 0;
    std::size_t pieces = 1; // a note longer than the host holds is two tied entries
};

// What one part's reading keeps from measure to measure.
struct PartReading {
    pugi::xml_node node;
    std::string id;
    std::int64_t divisions = 1; // MusicXML's default, for files that give none before a duration
    Transposition transposition;
    int staffCount = 1;
    std::map<std::string, int> voiceNames; // voices not numbered 1 to 100, in the order they came
    std::map<VoiceKey, Layer> voices;
    std::map<VoiceKey, std::string> secondaryBeam; // the second beam level of the voice's last note
    std::optional<EntryPlace> last;
    Fraction lastStart;
    // What follows a backup past the start of the measure, until the next backup: the entries'
    // places (voice, index in the voice's measure) and how far before the start it begins.
    struct EarlyStretch {
        Fraction before;
        std::vector<std::pair<VoiceKey, std::size_t>> entries;
    };
    std::optional<EarlyStretch> early;
};

// Meter and key that the parts give for one measure, and how far its content reaches.
struct MeasureFacts {
    std::optional<std::pair<int, int>> meter;
    std::optional<std::int16_t> keyCode;
    Fraction reach;
    bool content = false; // a note, rest, forward or backup in some part
};

class MusicXmlReader {
public:
    Score read(pugi::xml_node root) {
        for (pugi::xml_node part : root.children("part")) {
            if (parts_.size() == mostStaves) {
                refuse(part, "more than " + std::to_string(mostStaves) + " parts");
            }
            readPart(part);
        }
        if (parts_.empty()) {
            refuse(root, "the score has no <part>");
        }
        Score score = measuresOf();
        std::size_t staffCount = 0;
        for (const PartReading& part : parts_) {
            staffCount += static_cast<std::size_t>(part.staffCount);
        }
        if (staffCount * score.measures.size() > mostStaffMeasures) {
            refuse(root, std::to_string(staffCount) + " staves of " + std::to_string(score.measures.size()) +
                             " measures are more than the " + std::to_string(mostStaffMeasures) +
                             " staff measures a score may have");
        }
        for (PartReading& part : parts_) {
            addStaves(part, score);
        }
        if (firstSoundingNote_ && !holdsANote(score)) {
            refuse(firstSoundingNote_, "none of the score's notes is one the host can hold (" +
                                           leftOutSummary() + "); nothing to export");
        }
        return score;
    }

    // The lines to show about what was left out or changed.
    std::vector<std::string> warnings(const std::string& name) const {
        std::vector<std::string> lines;
        if (!dropped_.empty()) {
            lines.push_back(name +
                            ": left out what the plug-in cannot write (how many): " + leftOutSummary());
        }
        if (!changed_.empty()) {
            lines.push_back(
                name + ": changed what the host cannot hold as written (how many): " + summary(changed_));
        }
        return lines;
    }

private:
    void drop(const std::string& what, long count = 1) { dropped_[what] += count; }
    void change(const std::string& what, long count = 1) { changed_[what] += count; }

    static std::string summary(const std::map<std::string, long>& counts) {
        std::string line;
        for (const auto& [what, count] : counts) {
            line += (line.empty() ? "" : ", ") + what + " " + std::to_string(count);
        }
        return line;
    }
    std::string leftOutSummary() const { return summary(dropped_); }

    static bool holdsANote(const Score& score) {
        for (const Staff& staff : score.staves) {
            for (const Layer& layer : staff.layers) {
                for (const std::vector<Entry>& entries : layer) {
                    if (std::any_of(entries.begin(), entries.end(),
                                    [](const Entry& entry) { return !entry.notes.empty(); })) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    void readPart(pugi::xml_node partNode) {
        PartReading& part = parts_.emplace_back();
        part.node = partNode;
        part.id = partNode.attribute("id").value();
        std::size_t index = 0;
        for (pugi::xml_node measure : partNode.children("measure")) {
            if (index == mostMeasures) {
                refuse(measure, "more than " + std::to_string(mostMeasures) + " measures");
            }
            if (index == measures_.size()) {
                measures_.emplace_back();
            }
            readMeasure(measure, index++, part);
        }
    }

    void readMeasure(pugi::xml_node measure, std::size_t index, PartReading& part) {
        Fraction cursor;
        Fraction reach;
        MeasureFacts& facts = measures_[index];
        part.last.reset(); // a chord does not reach back into the measure before
        for (pugi::xml_node child : measure.children()) {
            const std::string_view name = child.name();
            if (name == "attributes") {
                readAttributes(child, facts, part);
            } else if (name == "note") {
                readNote(child, index, part, cursor);
                facts.content = true;
            } else if (name == "backup") {
                const Fraction back = lengthOf(child, part, "backups");
                placeEarlyStretch(part, index, reach);
                if (isBefore(cursor, back)) {
                    part.early = PartReading::EarlyStretch{
                        *sum(back, Fraction{-cursor.numerator, cursor.denominator}), {}};
                }
                cursor = moved(cursor, Fraction{-back.numerator, back.denominator}, child);
                facts.content = true;
            } else if (name == "forward") {
                cursor = moved(cursor, lengthOf(child, part, "forwards"), child);
                facts.content = true;
            } else if (name == "direction") {
                countDirection(child);
            } else if (name == "barline") {
                countBarline(child);
            } else if (name == "harmony") {
                drop("chord symbols");
            } else if (name == "figured-bass") {
                drop("figured bass");
            }
            reach = isBefore(reach, cursor) ? cursor : reach;
        }
        placeEarlyStretch(part, index, reach);
        if (isBefore(facts.reach, reach)) {
            facts.reach = reach;
        }
    }

    // A backup past the start of the measure comes from a damaged file. Where the notes that follow
    // it all reach into the measure, they keep their places counted from there (so that they end
    // with the measure as its writer meant) and what lies before the start is cut off; where notes
    // would be lost, the stretch begins at the start of the measure instead.
    void placeEarlyStretch(PartReading& part, std::size_t measure, Fraction& reach) {
        if (!part.early) {
            return;
        }
        const PartReading::EarlyStretch early = std::move(*part.early);
        part.early.reset();
        const auto entryAt = [&](const std::pair<VoiceKey, std::size_t>& place) -> Entry& {
            return part.voices[place.first][measure][place.second];
        };
        const bool losesNotes =
            std::any_of(early.entries.begin(), early.entries.end(), [&](const auto& place) {
                const Entry& entry = entryAt(place);
                return !entry.notes.empty() && !entry.grace &&
                       !isBefore(Fraction{}, *sum(entry.start, entry.played));
            });
        if (losesNotes) {
            change("backups past the start of their measure (stopped there)");
            for (const auto& place : early.entries) {
                Entry& entry = entryAt(place);
                entry.start = *sum(entry.start, early.before);
                const Fraction end = *sum(entry.start, entry.played);
                reach = isBefore(reach, end) ? end : reach;
            }
            return;
        }
        change("backups past the start of their measure (what they reach before it cut off)");
        // Entries are taken out from the last, so that the places of the others stay right.
        for (auto place = early.entries.rbegin(); place != early.entries.rend(); ++place) {
            Entry& entry = entryAt(*place);
            if (!isBefore(entry.start, Fraction{})) {
                continue;
            }
            const Fraction end = *sum(entry.start, entry.played);
            if (isBefore(Fraction{}, end)) {
                entry.played = end;
                entry.start = Fraction{};
                continue;
            }
            std::vector<Entry>& entries = part.voices[place->first][measure];
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(place->second));
            part.last.reset();
        }
    }

    // cursor moved by length; it stays within the measure lengths the host holds.
    static Fraction moved(Fraction cursor, Fraction length, pugi::xml_node node) {
        const std::optional<Fraction> to = sum(cursor, length);
        if (!to || to->denominator > finestPosition) {
            refuse(node,
                   "the lengths of this measure cannot be added exactly (their divisions are too fine)");
        }
        if (isBefore(Fraction{longestMeasureWholes, 1}, *to) ||
            isBefore(*to, Fraction{-longestMeasureWholes, 1})) {
            refuse(node, "reaches more than " + std::to_string(longestMeasureWholes) +
                             " whole notes from the start of the measure");
        }
        return *to;
    }

    // The <duration> of a note, backup or forward in whole notes; one of 0 or less (which a damaged
    // file can hold) is 0, counted under what.
    Fraction lengthOf(pugi::xml_node node, const PartReading& part, const char* what) {
        const pugi::xml_node duration = requiredChild(node, "duration");
        const std::int64_t most = longestMeasureWholes * 4 * part.divisions;
        const std::int64_t value = numberIn(duration, -most, most, "duration");
        if (value <= 0) {
            change(std::string(what) + " of no length or less (taken as none)");
            return Fraction{};
        }
        const Fraction length = reduced(value, 4 * part.divisions);
        if (isBefore(length, Fraction{1, unitsPerWhole}) && std::string_view(node.name()) == "note") {
            refuse(duration, "duration " + std::to_string(value) + " at " + std::to_string(part.divisions) +
                                 " divisions to a quarter is shorter than 1/4096 of a whole note, "
                                 "the shortest length the host holds");
        }
        return length;
    }

    void readAttributes(pugi::xml_node attributes, MeasureFacts& facts, PartReading& part) {
        if (const pugi::xml_node divisions = attributes.child("divisions")) {
            part.divisions = numberIn(divisions, 1, mostDivisions, "divisions");
        }
        if (const pugi::xml_node staves = attributes.child("staves")) {
            part.staffCount =
                std::max(part.staffCount, static_cast<int>(numberIn(staves, 1, mostStaves, "staves")));
        }
        if (const pugi::xml_node transpose = attributes.child("transpose")) {
            const auto shift = [&](const char* name) {
                const pugi::xml_node value = transpose.child(name);
                return value ? static_cast<int>(numberIn(value, -mostTransposition, mostTransposition, name))
                             : 0;
            };
            const int octaves = shift("octave-change");
            part.transposition = {
                shift("diatonic") + 7 * octaves,
                static_cast<int>(numberIn(requiredChild(transpose, "chromatic"), -mostTransposition,
                                          mostTransposition, "chromatic")) +
                    12 * octaves};
        }
        for (pugi::xml_node key : attributes.children("key")) {
            if (key.attribute("number").as_int(1) == 1) {
                readKey(key, facts, part);
            }
        }
        if (const pugi::xml_node time = attributes.child("time")) {
            readTime(time, facts);
        }
    }

    void readKey(pugi::xml_node key, MeasureFacts& facts, const PartReading& part) {
        const pugi::xml_node fifthsNode = key.child("fifths");
        if (!fifthsNode) {
            drop("key signatures of other than sharps or flats");
            return;
        }
        const std::int64_t written = numberIn(fifthsNode, -mostKeyAccidentals, mostKeyAccidentals, "fifths");
        int fifths = static_cast<int>(written) + fifthsShift(part.transposition);
        if (std::abs(fifths) > mostKeyAccidentals) {
            // Twelve fifths make a diminished second: the key of 13 sharps sounds as the key of one.
            fifths -= fifths > 0 ? 12 : -12;
            change("keys of more than 12 accidentals (as the key they sound as)");
        }
        const bool minor = trimmed(key.child_value("mode")) == "minor";
        const auto code = static_cast<std::int16_t>((fifths & 0xFF) | (minor ? minorKey : 0));
        if (!facts.keyCode) {
            facts.keyCode = code;
        } else if (*facts.keyCode != code) {
            drop("key signatures that differ from the first part's");
        }
    }

    void readTime(pugi::xml_node time, MeasureFacts& facts) {
        // Gives the measure no meter, so the one before it stays in force.
        if (time.child("senza-misura")) {
            return;
        }
        // Every beats / beat-type pair adds up: "3+2" over 8 is 5/8, 3/8 with 2/4 is 7/8.
        Fraction total;
        // Becomes the largest beat-type, the unit in which the sum is written.
        std::int64_t unit = 1;
        for (pugi::xml_node beats = time.child("beats"); beats; beats = beats.next_sibling("beats")) {
            const pugi::xml_node typeNode = beats.next_sibling("beat-type");
            if (!typeNode) {
                refuse(beats, "<beats> without <beat-type>");
            }
            const std::int64_t type = numberIn(typeNode, 1, unitsPerWhole, "beat-type");
            // Powers of two ensure that the largest beat-type is a multiple of all the others.
            if (!isPowerOfTwo(type)) {
                refuse(typeNode, "beat-type " + std::to_string(type) + " is not a power of two");
            }
            unit = std::max(unit, type);
            std::string text = beats.child_value();
            std::size_t from = 0;
            // A pass for each number between plus signs. After the last one, from is one past the
            // size and the loop ends; text that is empty or ends in a plus gives an empty number,
            // which wholeNumber refuses.
            while (from <= text.size()) {
                const std::size_t plus = std::min(text.find('+', from), text.size());
                total = *sum(total, Fraction{wholeNumber(beats, trimmed(text.substr(from, plus - from)), 0,
                                                         mostBeats, "beats"),
                                             type});
                from = plus + 1;
            }
        }
        if (!time.child("beats")) {
            refuse(time, "a <time> without beats");
        }
        if (total.numerator == 0) {
            // Written by some programs for a meter they could not read: the measures keep their
            // lengths as their content gives them.
            drop("time signatures of 0 beats");
            return;
        }
        // Brings the sum back to the unit. For 3/8 with 2/4 it is 7 * (8 / 8) = 7; a 2/4 held as
        // 1/2 gives 1 * (4 / 2) = 2 beats.
        const std::int64_t beats = total.numerator * (unit / total.denominator);
        if (beats > mostBeats) {
            refuse(time, "more than " + std::to_string(mostBeats) + " beats");
        }
        const std::pair<int, int> meter(static_cast<int>(beats), static_cast<int>(unit));
        if (!facts.meter) {
            facts.meter = meter;
        } else if (*facts.meter != meter) {
            drop("time signatures that differ from the first part's");
        }
    }

    void readNote(pugi::xml_node note, std::size_t measure, PartReading& part, Fraction& cursor) {
        const bool chord = note.child("chord") && part.last;
        bool grace = note.child("grace");
        const Fraction played = grace ? Fraction{0, 1} : lengthOf(note, part, "notes");
        if (!grace && played.numerator == 0) {
            // A note of no length takes no time, as a grace note does.
            grace = true;
        }
        const Fraction start = chord ? part.lastStart : cursor;
        if (!note.child("chord")) {
            part.lastStart = cursor;
            cursor = moved(cursor, played, note);
        }
        countNotations(note);
        const int staff = staffOf(note, part);
        const VoiceKey voice(staff, voiceOf(note, part));
        const pugi::xml_node pitch = note.child("pitch");
        const bool cue = note.child("cue");
        if (!firstSoundingNote_ && !cue && (pitch || note.child("unpitched"))) {
            firstSoundingNote_ = note;
        }
        if (cue || note.child("unpitched")) {
            drop(cue ? "cue notes" : "unpitched notes");
            part.last.reset();
            return;
        }
        if (!pitch && !note.child("rest")) {
            refuse(note, "a note without <pitch>, <unpitched> or <rest>");
        }
        if (chord) {
            joinChord(note, pitch, part);
            return;
        }
        Entry entry;
        if (pitch) {
            entry.notes.push_back(noteOf(note, pitch, part));
        }
        entry.played = played;
        entry.start = start;
        entry.grace = grace;
        entry.duration = notatedOf(note, played);
        entry.lyric = lyricOf(note);
        readBeams(note, entry, part.secondaryBeam[voice]);
        Layer& layer = part.voices[voice];
        if (layer.size() <= measure) {
            layer.resize(measure + 1);
        }
        std::vector<Entry>& entries = layer[measure];
        const std::size_t pieces = addEntry(std::move(entry), entries);
        part.last = EntryPlace{voice, measure, pieces};
        if (part.early) {
            for (std::size_t piece = entries.size() - pieces; piece < entries.size(); ++piece) {
                part.early->entries.emplace_back(voice, piece);
            }
        }
    }

    // Adds entry to entries; a note longer than the host's notated durations (a maxima) becomes two
    // tied halves. Returns how many entries it became.
    std::size_t addEntry(Entry entry, std::vector<Entry>& entries) {
        if (entry.duration.numerator * (unitsPerWhole / entry.duration.denominator) <= longestNotatedUnits) {
            entries.push_back(std::move(entry));
            return 1;
        }
        change("notes longer than the host holds (as two tied halves)");
        entry.duration = reduced(entry.duration.numerator, 2 * entry.duration.denominator);
        entry.played = reduced(entry.played.numerator, 2 * entry.played.denominator);
        Entry second = entry;
        second.start = *sum(entry.start, entry.played);
        second.lyric.reset();
        second.beamStart = false;
        second.beamBreak = false;
        for (std::size_t index = 0; index < entry.notes.size(); ++index) {
            std::tie(entry.notes[index], second.notes[index]) = tiedHalves(entry.notes[index]);
        }
        entries.push_back(std::move(entry));
        entries.push_back(std::move(second));
        return 2;
    }

    // The two halves of a note split in two: the first ties into the second, which keeps the
    // note's own tie onwards.
    static std::pair<Note, Note> tiedHalves(Note note) {
        Note second = note;
        second.tieEnd = true;
        note.tieStart = true;
        return {note, second};
    }

    void joinChord(pugi::xml_node note, pugi::xml_node pitch, PartReading& part) {
        std::vector<Entry>& entries = part.voices[part.last->voice][part.last->measure];
        Entry& entry = entries[entries.size() - part.last->pieces];
        if (!pitch || entry.notes.empty()) {
            return;
        }
        if (entry.notes.size() == notesPerEntry) {
            drop("chord notes beyond the twelfth");
            return;
        }
        const Note added = noteOf(note, pitch, part);
        if (part.last->pieces == 2) {
            const auto [first, second] = tiedHalves(added);
            entry.notes.push_back(first);
            entries.back().notes.push_back(second);
        } else {
            entry.notes.push_back(added);
        }
        if (!entry.lyric) {
            entry.lyric = lyricOf(note);
        }
    }

    // A staff number must lie within the count declared so far, so <staves> has to come before the
    // notes that use it.
    static int staffOf(pugi::xml_node note, PartReading& part) {
        const pugi::xml_node staff = note.child("staff");
        return staff ? static_cast<int>(numberIn(staff, 1, part.staffCount, "staff")) : 1;
    }

    // The voice's order number: its number when it is one from 1 to 100, else (a voice named "X",
    // say) a number above those, in the order the names first came.
    static int voiceOf(pugi::xml_node note, PartReading& part) {
        const pugi::xml_node voice = note.child("voice");
        if (!voice) {
            return 1;
        }
        const std::string name = trimmed(voice.child_value());
        int number = 0;
        const auto [stop, error] = std::from_chars(name.data(), name.data() + name.size(), number);
        if (error == std::errc() && stop == name.data() + name.size() && number >= 1 &&
            number <= mostVoiceNumber) {
            return number;
        }
        const auto named =
            part.voiceNames.emplace(name, firstNamedVoice + static_cast<int>(part.voiceNames.size()));
        return named.first->second;
    }

    Note noteOf(pugi::xml_node note, pugi::xml_node pitch, const PartReading& part) {
        const std::string stepText = trimmed(pitch.child_value("step"));
        static constexpr std::string_view letters = "CDEFGAB";
        const std::size_t step = stepText.size() == 1 ? letters.find(stepText[0]) : std::string_view::npos;
        if (step == std::string_view::npos) {
            refuse(requiredChild(pitch, "step"),
                   "unknown step " + inQuotes(stepText) + ", expected a letter A-G");
        }
        int alteration = 0;
        if (const pugi::xml_node alter = pitch.child("alter")) {
            const std::string text = trimmed(alter.child_value());
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !(std::abs(value) <= mostAlteration)) {
                refuse(alter, "alter " + inQuotes(text) + " is not a number of semitones from -9 to 9");
            }
            // A quarter tone goes to the even neighbour (half a sharp is natural, one and a half two).
            alteration = static_cast<int>(std::nearbyint(value));
            if (value != alteration) {
                drop("microtonal alterations");
            }
        }
        const int octave = static_cast<int>(numberIn(requiredChild(pitch, "octave"), 0, 9, "octave"));
        const int written = static_cast<int>(step) + 7 * (octave - 4);
        const int diatonic = written + part.transposition.diatonic;
        const int number = keyNumber(written, alteration) + part.transposition.chromatic;
        if (number < 0 || number > highestKeyNumber) {
            refuse(pitch, "the pitch lies outside the key numbers 0 to 127");
        }
        const int sounding = number - keyNumber(diatonic, 0);
        if (std::abs(sounding) > mostAlteration) {
            refuse(pitch, "the part's transposition gives this note " + std::to_string(sounding) +
                              " semitones of accidentals");
        }
        Note result{Pitch{diatonic, sounding}};
        readTies(note, result);
        return result;
    }

    // A tie may be given as <tie>, as <tied> or as both, so both are read. The flags are only ever
    // switched on, and a second mention changes nothing.
    static void readTies(pugi::xml_node note, Note& result) {
        const auto mark = [&result](std::string_view type) {
            result.tieStart = result.tieStart || type == "start" || type == "continue";
            result.tieEnd = result.tieEnd || type == "stop" || type == "continue";
        };
        for (pugi::xml_node tie : note.children("tie")) {
            mark(tie.attribute("type").value());
        }
        for (pugi::xml_node notations : note.children("notations")) {
            for (pugi::xml_node tied : notations.children("tied")) {
                mark(tied.attribute("type").value());
            }
        }
    }

    // The notated length: the note's type and dots, or else its length undone by its tuplet ratio.
    static Fraction notatedOf(pugi::xml_node note, Fraction played) {
        const pugi::xml_node type = note.child("type");
        const bool measureRest = std::string_view(note.child("rest").attribute("measure").value()) == "yes";
        std::int64_t units = 0;
        if (type && !measureRest) {
            const std::optional<std::int64_t> base = typeUnits(trimmed(type.child_value()));
            if (!base) {
                refuse(type, "unknown note type " + inQuotes(trimmed(type.child_value())));
            }
            units = *base;
            std::int64_t dot = *base;
            for (pugi::xml_node d = note.child("dot"); d && dot % 2 == 0; d = d.next_sibling("dot")) {
                dot /= 2;
                units += dot;
            }
        } else if (note.child("grace")) {
            units = graceUnits;
        } else {
            const pugi::xml_node ratio = note.child("time-modification");
            const std::int64_t actual =
                ratio ? numberIn(requiredChild(ratio, "actual-notes"), 1, 1000, "actual-notes") : 1;
            const std::int64_t normal =
                ratio ? numberIn(requiredChild(ratio, "normal-notes"), 1, 1000, "normal-notes") : 1;
            const double exact = static_cast<double>(played.numerator) * unitsPerWhole * actual /
                                 (static_cast<double>(played.denominator) * normal);
            units = std::max<std::int64_t>(1, std::llround(exact));
        }
        if (units > 2 * longestNotatedUnits) {
            refuse(type ? type : note,
                   "the notated duration is 16 whole notes or longer, more than the host holds");
        }
        return reduced(units, unitsPerWhole);
    }

    // Verse 1 (the lyric numbered 1, or else the first one) with a hyphen after a syllable that a
    // word goes on from.
    std::optional<Lyric> lyricOf(pugi::xml_node note) {
        std::optional<Lyric> lyric;
        for (pugi::xml_node line : note.children("lyric")) {
            const std::string number = line.attribute("number").value();
            if (lyric || (!number.empty() && number != "1")) {
                drop("lyrics of other verses");
                continue;
            }
            std::string text;
            std::string syllabic;
            for (pugi::xml_node part : line.children()) {
                if (std::string_view(part.name()) == "text") {
                    // A lyric may hold several <text> elements, as when two syllables share a
                    // note; they are joined with a space.
                    text += (text.empty() ? "" : " ") + std::string(part.child_value());
                } else if (std::string_view(part.name()) == "syllabic") {
                    syllabic = trimmed(part.child_value());
                }
            }
            // The plug-in writes the syllable between double quotes as it stands.
            std::replace(text.begin(), text.end(), '"', '\'');
            if (syllabic == "begin" || syllabic == "middle") {
                text += "-";
            }
            // A line without text, such as a bare extender, leaves lyric unset, so a later line
            // can still supply it.
            if (!text.empty()) {
                lyric = Lyric{text};
            }
        }
        return lyric;
    }

    // Beam level 1 begins a group; a gap in level 2 inside the group is a secondary break.
    static void readBeams(pugi::xml_node note, Entry& entry, std::string& previousSecondary) {
        std::string primary;
        std::string secondary;
        // A beam without a number counts as level 1; levels above 2 have no influence.
        for (pugi::xml_node beam : note.children("beam")) {
            const int level = beam.attribute("number").as_int(1);
            if (level == 1) {
                primary = trimmed(beam.child_value());
            } else if (level == 2) {
                secondary = trimmed(beam.child_value());
            }
        }
        entry.beamStart = primary == "begin";
        // The primary beam must run on while the second one closed on the previous note and opens
        // again here. In sixteenths with level 2 reading begin, end, begin, end under one primary
        // beam, the third note gets the break.
        entry.beamBreak = (primary == "continue" || primary == "end") &&
                          (previousSecondary == "end" || previousSecondary == "backward hook") &&
                          (secondary == "begin" || secondary == "forward hook");
        // Remembered per voice for the next note; a note without a primary beam clears it, so no
        // break carries over from an earlier group.
        previousSecondary = primary.empty() ? std::string() : secondary;
    }

    // Counts marks for the warning only; nothing here changes the entry.
    void countNotations(pugi::xml_node note) {
        static const std::map<std::string_view, const char*> grouped = {{"articulations", "articulations"},
                                                                        {"ornaments", "ornaments"},
                                                                        {"technical", "technical marks"},
                                                                        {"dynamics", "dynamics"}};
        static const std::map<std::string_view, const char*> single = {{"slur", "slurs"},
                                                                       {"fermata", "fermatas"},
                                                                       {"arpeggiate", "arpeggios"},
                                                                       {"glissando", "glissandos"},
                                                                       {"slide", "glissandos"}};
        for (pugi::xml_node notations : note.children("notations")) {
            for (pugi::xml_node mark : notations.children()) {
                const std::string_view type = mark.attribute("type").value();
                if (const auto found = grouped.find(mark.name()); found != grouped.end()) {
                    // These elements are containers, so each mark inside counts separately.
                    for (pugi::xml_node item = mark.first_child(); item; item = item.next_sibling()) {
                        drop(found->second);
                    }
                } else if (const auto one = single.find(mark.name()); one != single.end() && type != "stop") {
                    // Skipping type "stop" keeps the end of a slur from being counted as a second
                    // slur.
                    drop(one->second);
                }
            }
        }
    }

    void countDirection(pugi::xml_node direction) {
        static const std::map<std::string_view, const char*> kinds = {{"dynamics", "dynamics"},
                                                                      {"words", "text directions"},
                                                                      {"rehearsal", "text directions"},
                                                                      {"metronome", "tempo marks"},
                                                                      {"wedge", "hairpins"},
                                                                      {"pedal", "pedal marks"},
                                                                      {"octave-shift", "octave lines"},
                                                                      {"segno", "repeat signs and endings"},
                                                                      {"coda", "repeat signs and endings"}};
        for (pugi::xml_node type : direction.children("direction-type")) {
            for (pugi::xml_node mark : type.children()) {
                const auto found = kinds.find(mark.name());
                const std::string_view kind = mark.attribute("type").value();
                // Hairpins, pedal marks and octave lines come as separate marks for start and end;
                // only the start should count.
                if (kind == "stop" || kind == "continue") {
                    continue;
                }
                drop(found == kinds.end() ? "other directions" : found->second);
            }
        }
    }

    void countBarline(pugi::xml_node barline) {
        const bool endingStart =
            std::string_view(barline.child("ending").attribute("type").value()) == "start";
        // A barline with both a repeat and the start of an ending counts once.
        if (barline.child("repeat") || endingStart) {
            drop("repeat signs and endings");
        }
    }

    // The part's staves, each with its voices in the host's four layers, fitted measure by measure
    // into the measures' lengths.
    void addStaves(PartReading& part, Score& score) {
        for (int staffNumber = 1; staffNumber <= part.staffCount; ++staffNumber) {
            if (score.staves.size() == mostStaves) {
                refuse(part.node, "more than " + std::to_string(mostStaves) + " staves");
            }
            std::map<int, Layer> voices;
            for (auto& [key, layer] : part.voices) {
                if (key.first == staffNumber) {
                    voices[key.second] = keptMeasures(std::move(layer));
                    endBeforeTheNext(voices[key.second]);
                }
            }
            long leftOutNotes = 0;
            Staff& staff = score.staves.emplace_back();
            staff.layers = assignLayers(voices, score.measures.size(), leftOutNotes);
            if (leftOutNotes > 0) {
                drop("notes of a fifth voice sounding with four others", leftOutNotes);
            }
            for (Layer& layer : staff.layers) {
                orderLayer(layer, part.node);
                fitLayer(layer);
                keepJoinedTies(layer);
                defineTuplets(layer);
            }
        }
        part.voices.clear();
        countFit();
    }

    // A voice's measures as the host keeps them: only the measures that hold anything.
    Layer keptMeasures(Layer layer) const {
        Layer kept(lengths_.size());
        for (std::size_t measure = 0; measure < layer.size(); ++measure) {
            if (const std::optional<std::size_t> index = measureIndex_[measure]) {
                kept[*index] = std::move(layer[measure]);
            }
        }
        return kept;
    }

    // A voice is one line of notes: a note that a later one of the voice begins under (an exporter
    // puts the next note back a little to make up for lengths it rounded) ends where that one
    // begins, so that the plug-in writes the voice in one sequence.
    void endBeforeTheNext(Layer& voice) {
        for (std::vector<Entry>& entries : voice) {
            std::stable_sort(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return isBefore(a.start, b.start); });
            Entry* previous = nullptr;
            for (Entry& entry : entries) {
                if (entry.grace) {
                    continue;
                }
                if (previous != nullptr && isBefore(previous->start, entry.start) &&
                    isBefore(entry.start, *sum(previous->start, previous->played))) {
                    previous->played =
                        *sum(entry.start, Fraction{-previous->start.numerator, previous->start.denominator});
                    change("notes that the next note of their voice begins under (ended there)");
                }
                previous = &entry;
            }
        }
    }

    // Every measure of a layer that holds anything fitted into its measure's length, an overfull
    // measure filled up to where its content reaches.
    void fitLayer(Layer& layer) {
        const bool sounds = std::any_of(layer.begin(), layer.end(),
                                        [](const std::vector<Entry>& entries) { return !entries.empty(); });
        if (!sounds) {
            return;
        }
        layer.resize(lengths_.size());
        for (std::size_t measure = 0; measure < layer.size(); ++measure) {
            fitMeasure(layer[measure], lengths_[measure], ends_[measure], fitCounts_);
        }
    }

    void countFit() {
        const std::pair<const char*, long*> leftOut = {"notes and rests beyond the end of their measure",
                                                       &fitCounts_.leftOut};
        const std::pair<const char*, long*> changed[] = {
            {"notes cut at the end of their measure", &fitCounts_.cut},
            {"rests in gaps that host units hold only rounded", &fitCounts_.restsAdded},
            {"gaps that host units hold only rounded", &fitCounts_.gapsRounded}};
        if (*leftOut.second > 0) {
            drop(leftOut.first, *leftOut.second);
        }
        for (const auto& [what, count] : changed) {
            if (*count > 0) {
                change(what, *count);
            }
        }
        fitCounts_ = MeasureFitCounts();
    }

    // The tuplets of a layer as the host keeps them: each run of entries of one measure that follow
    // one another and are played at one ratio to their notated lengths (2/3 in a triplet) is a
    // tuplet, defined at its first entry. The ratio comes from the lengths the file gives, which
    // place the notes, not from its tuplet marks, which some files get wrong.
    void defineTuplets(Layer& layer) {
        for (std::vector<Entry>& entries : layer) {
            Entry* first = nullptr;
            Fraction firstRatio;
            Fraction end;
            for (Entry& entry : entries) {
                if (entry.grace) {
                    continue;
                }
                const Fraction ratio = reduced(entry.played.numerator * entry.duration.denominator,
                                               entry.played.denominator * entry.duration.numerator);
                const bool joins = first != nullptr && ratio.numerator == firstRatio.numerator &&
                                   ratio.denominator == firstRatio.denominator &&
                                   !isBefore(entry.start, end) && !isBefore(end, entry.start);
                if (joins) {
                    first->tuplet->span = *sum(first->tuplet->span, entry.duration);
                } else if (ratio.numerator == ratio.denominator) {
                    first = nullptr;
                } else if (ratio.numerator > mostTupletNotes || ratio.denominator > mostTupletNotes) {
                    first = nullptr;
                    change("tuplet lengths the host holds only rounded");
                } else {
                    first = &entry;
                    firstRatio = ratio;
                    entry.tuplet = Tuplet{static_cast<int>(ratio.denominator),
                                          static_cast<int>(ratio.numerator), entry.duration};
                }
                end = *sum(entry.start, entry.played);
            }
        }
    }

    // A tie joins a note to the same pitch in the entry that follows it in its layer, where the
    // plug-in writes both in one sequence; a tie that reaches no such note (never ended in the file,
    // or tied into another voice) is not written, since the GUIDO engine would tie the note to a
    // later one of that pitch.
    void keepJoinedTies(Layer& layer) {
        Entry* previous = nullptr;
        Fraction previousEnd;
        for (std::size_t measure = 0; measure < layer.size(); ++measure) {
            for (Entry& entry : layer[measure]) {
                if (entry.grace) {
                    continue;
                }
                const bool follows = previous != nullptr && !isBefore(previousEnd, entry.start) &&
                                     !isBefore(entry.start, previousEnd);
                for (Note& note : entry.notes) {
                    if (note.tieEnd && !(follows && tiesInto(*previous, note, &Note::tieStart))) {
                        note.tieEnd = false;
                        change("ties that join no note of their voice (not written)");
                    }
                }
                if (previous != nullptr) {
                    for (Note& note : previous->notes) {
                        if (note.tieStart && !(follows && tiesInto(entry, note, &Note::tieEnd))) {
                            note.tieStart = false;
                            change("ties that join no note of their voice (not written)");
                        }
                    }
                }
                previous = &entry;
                previousEnd = *sum(entry.start, entry.played);
            }
            // The next measure's first entry follows the last one of this measure only where that
            // one reaches the bar line.
            const bool reachesBar = previous != nullptr && !isBefore(previousEnd, ends_[measure]);
            previousEnd = reachesBar ? Fraction{} : Fraction{-1, 1};
        }
        if (previous != nullptr) {
            for (Note& note : previous->notes) {
                if (note.tieStart) {
                    note.tieStart = false;
                    change("ties that join no note of their voice (not written)");
                }
            }
        }
    }

    // Whether entry has a note of note's sounding pitch whose tie flag (tieStart or tieEnd) is set.
    static bool tiesInto(const Entry& entry, const Note& note, bool Note::*flag) {
        const int pitch = keyNumber(note.pitch.diatonic, note.pitch.alteration);
        return std::any_of(entry.notes.begin(), entry.notes.end(), [&](const Note& other) {
            return other.*flag && keyNumber(other.pitch.diatonic, other.pitch.alteration) == pitch;
        });
    }

    // Entries of a layer's measure in time order, grace notes before the note they lead to.
    static void orderLayer(Layer& layer, pugi::xml_node partNode) {
        for (std::vector<Entry>& entries : layer) {
            if (entries.size() > mostEntries) {
                refuse(partNode,
                       "a voice has more than " + std::to_string(mostEntries) + " entries in a measure");
            }
            // A <backup> can put entries of one voice out of time order. The sort must be stable:
            // a grace note has the same start as its main note, and only document order keeps it
            // in front.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return isBefore(a.start, b.start); });
        }
    }

    // The measures with meter and key; a measure that holds nothing in any part (written by some
    // programs only to show a meter) is left out, its meter and key go on to the next. A measure
    // whose content is shorter than its meter (an upbeat, a split bar) gets a meter of its real length
    // where host units can give it; one whose content is longer keeps its meter, and all its layers go
    // on to where the content reaches where the plug-in can write that rest exactly (the content is
    // cut at the meter's end elsewhere).
    Score measuresOf() {
        Score score;
        std::optional<std::pair<int, int>> meter;
        std::int16_t keyCode = 0;
        for (const MeasureFacts& facts : measures_) {
            meter = facts.meter ? facts.meter : meter;
            keyCode = facts.keyCode.value_or(keyCode);
            if (!facts.content) {
                measureIndex_.emplace_back();
                continue;
            }
            const std::pair<int, int> written = meter.value_or(std::pair<int, int>(4, 4));
            const Fraction writtenLength = reduced(written.first, written.second);
            const std::pair<int, int> real =
                isBefore(writtenLength, facts.reach) && meter ? written : realMeter(facts.reach, written);
            const Fraction length = reduced(real.first, real.second);
            const bool overfull =
                isBefore(length, facts.reach) &&
                exactRest(length, *sum(facts.reach, Fraction{-length.numerator, length.denominator}));
            measureIndex_.push_back(score.measures.size());
            score.measures.push_back(Measure{real.first, real.second, keyCode});
            lengths_.push_back(length);
            ends_.push_back(overfull ? facts.reach : length);
        }
        if (score.measures.size() < measures_.size()) {
            change("measures without content (left out)",
                   static_cast<long>(measures_.size() - score.measures.size()));
        }
        return score;
    }

    static std::pair<int, int> realMeter(Fraction reach, std::pair<int, int> written) {
        const std::int64_t unit = std::max<std::int64_t>(reach.denominator, written.second);
        if (reach.numerator <= 0 || !isPowerOfTwo(reach.denominator) ||
            unit > std::max<std::int64_t>(written.second, mostRealMeterUnit) ||
            reach.numerator * (unit / reach.denominator) > mostBeats) {
            return written;
        }
        const auto beats = static_cast<int>(reach.numerator * (unit / reach.denominator));
        // The written meter where it is the real length, as 2/2 and not 4/4.
        if (beats * written.second == written.first * unit) {
            return written;
        }
        return {beats, static_cast<int>(unit)};
    }

    std::vector<MeasureFacts> measures_;
    std::vector<std::optional<std::size_t>>
        measureIndex_;              // each measure's place in the host, none when left out
    std::vector<Fraction> lengths_; // the length of each measure the host keeps, as its meter gives it
    std::vector<Fraction> ends_;    // where its layers end: the meter's end, or beyond for an overfull one
    std::vector<PartReading> parts_;
    MeasureFitCounts fitCounts_;
    pugi::xml_node firstSoundingNote_;
    std::map<std::string, long> dropped_;
    std::map<std::string, long> changed_;
};

} // namespace

ScoreFileResult parseMusicXml(const std::string& text, const std::string& name) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (parsed.status == pugi::status_out_of_memory) {
        throw std::bad_alloc();
    }
    if (!parsed) {
        return {std::nullopt,
                name + ": not XML: line " + std::to_string(lineAt(text, parsed.offset)) + ": " +
                    parsed.description(),
                {}};
    }
    const pugi::xml_node root = document.document_element();
    const std::string rootName = root.name();
    if (rootName == "score-timewise") {
        return {
            std::nullopt, name + ": a score-timewise MusicXML file; only score-partwise files are read", {}};
    }
    if (rootName != "score-partwise") {
        return {std::nullopt,
                name + ": not MusicXML: the root element is <" + rootName + ">, expected <score-partwise>",
                {}};
    }
    MusicXmlReader reader;
    try {
        Score score = reader.read(root);
        return {std::move(score), std::string(), reader.warnings(name)};
    } catch (const XmlFault& fault) {
        return {std::nullopt,
                name + ": line " + std::to_string(lineAt(text, fault.node.offset_debug())) + ", " +
                    pathOf(fault.node) + ": " + fault.message,
                {}};
    }
}

} // namespace kelvane::host
