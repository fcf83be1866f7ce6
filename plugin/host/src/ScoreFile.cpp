#include "ScoreFile.h"

#include "HostPitch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string_view>

namespace kelvane::host {

namespace {

using Json = nlohmann::json;
using Pointer = nlohmann::json::json_pointer;

// Bounds each number readNumber accepts, which keeps the products formed from a single fraction,
// such as 1024 times a denominator, far below 64 bits.
constexpr std::int64_t largestFractionPart = 1 << 20;

// A fault in the score's content, with the JSON pointer of the value at fault.
struct ContentError {
    // Empty when the fault lies in the document's top-level value.
    Pointer place;
    std::string message;
};

// Every content check ends here, so code after a failed check may rely on what was checked.
[[noreturn]] void fail(const Pointer& place, const std::string& message) {
    throw ContentError{place, message};
}

// Writes the text as a JSON string, so that quotes and line breaks in it appear escaped and the
// message stays on one line.
std::string jsonQuoted(const std::string& text) {
    return Json(text).dump();
}

// Checks that object holds the required fields and no field outside allowed.
void checkFields(const Json& object, const Pointer& place, std::initializer_list<const char*> required,
                 std::initializer_list<const char*> optional) {
    // Comes first, as the field lookups below make sense only for an object.
    if (!object.is_object()) {
        fail(place, "expected an object");
    }
    for (const char* field : required) {
        if (!object.contains(field)) {
            fail(place, std::string("missing field \"") + field + "\"");
        }
    }
    // Unknown fields are refused, not skipped, so a misspelt optional field such as "tiestart" is
    // reported and does not silently count as absent.
    for (const auto& item : object.items()) {
        // A named reference, since a lambda may not capture a structured binding in C++17.
        const std::string& field = item.key();
        const auto named = [&field](const char* name) { return field == name; };
        if (std::none_of(required.begin(), required.end(), named) &&
            std::none_of(optional.begin(), optional.end(), named)) {
            fail(place / field, "unknown field " + jsonQuoted(field));
        }
    }
}

// An array of at most most elements; tooMany says what a longer one is.
const Json& arrayAt(const Json& value, const Pointer& place, std::size_t most, const std::string& tooMany) {
    // The result is the value passed in, not a copy, so it lives only as long as the document. The
    // size is checked before the caller reads a single element.
    if (!value.is_array()) {
        fail(place, "expected an array");
    }
    if (value.size() > most) {
        fail(place, tooMany);
    }
    return value;
}

// An absent flag is false, but a present one must be a real boolean: 1 or null is a fault. The
// presence test has to come first, since indexing a const object requires the key to exist.
bool flagAt(const Json& object, const char* field, const Pointer& place) {
    if (!object.contains(field)) {
        return false;
    }
    if (!object[field].is_boolean()) {
        fail(place / field, "expected true or false");
    }
    return object[field].get<bool>();
}

std::string textAt(const Json& value, const Pointer& place) {
    if (!value.is_string()) {
        fail(place, "expected a string");
    }
    return value.get<std::string>();
}

// Takes digits only, with no sign or space. The limit of seven characters rules out overflow in
// the loop, and the last test then applies the exact bound: "1048576" passes, "1048577" does not.
// On failure number may already have changed, so callers must go by the result.
bool readNumber(std::string_view text, std::int64_t& number) {
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    number = 0;
    for (const char digit : text) {
        number = number * 10 + (digit - '0');
    }
    return number <= largestFractionPart;
}

// A non-negative fraction of a whole note written "n/d" or "n", as in "3/8" or "2".
Fraction fractionAt(const Json& value, const Pointer& place, const char* what) {
    const std::string text = textAt(value, place);
    // Caught apart only for a clearer message; readNumber would refuse the sign anyway.
    if (!text.empty() && text[0] == '-') {
        fail(place, std::string("negative ") + what + " " + jsonQuoted(text));
    }
    const std::size_t slash = text.find('/');
    const std::string_view whole(text);
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
    // Without a slash, substr takes the whole text and the denominator stays 1, so "2" gives 2/1.
    // "3/" fails, because its second part is empty.
    const bool read = readNumber(whole.substr(0, slash), numerator) &&
                      (slash == std::string::npos || readNumber(whole.substr(slash + 1), denominator));
    if (!read || denominator == 0) {
        fail(place, std::string("bad ") + what + " " + jsonQuoted(text) +
                        ", expected a fraction of a whole note such as \"3/8\"");
    }
    // Compares by multiplying, so nothing is rounded: "2048/2" is just allowed, while "2049/2"
    // exceeds 1024 whole notes.
    if (numerator > longestMeasureWholes * denominator) {
        fail(place, std::string(what) + " " + jsonQuoted(text) + " is longer than " +
                        std::to_string(longestMeasureWholes) + " whole notes");
    }
    return reduced(numerator, denominator);
}

// Testing for zero is enough, since fractionAt has refused negative values.
Fraction positiveFractionAt(const Json& value, const Pointer& place, const char* what) {
    const Fraction fraction = fractionAt(value, place, what);
    if (fraction.numerator == 0) {
        fail(place, std::string("zero ") + what);
    }
    return fraction;
}

// Adding fractions with unrelated denominators multiplies those denominators, so a long row of odd
// lengths can outgrow 64 bits even though each one is small. sum then gives none, which becomes a
// fault at this place.
Fraction add(Fraction a, Fraction b, const Pointer& place) {
    const std::optional<Fraction> total = sum(a, b);
    if (!total) {
        fail(place, "the lengths of this measure have too many different denominators");
    }
    return *total;
}

bool exceeds(Fraction a, std::int64_t wholes) {
    return a.numerator > wholes * a.denominator;
}

// A pitch as GUIDO writes it: letter a-g, any number of "#" or of "&", octave (1 holds middle C).
Pitch pitchAt(const Json& value, const Pointer& place) {
    const std::string text = textAt(value, place);
    // Always throws through fail, so the code after either call runs only for text that passed its
    // test.
    const auto unknown = [&]() {
        fail(place, "unknown pitch " + jsonQuoted(text) +
                        ", expected a letter a-g, sharps \"#\" or flats \"&\" and an "
                        "octave, such as \"c1\", \"f#0\" or \"b&-1\"");
    };
    // The test for empty text must stand before text[0] is compared.
    if (text.empty() || text[0] < 'a' || text[0] > 'g') {
        unknown();
    }
    std::size_t at = 1;
    int alteration = 0;
    while (at < text.size() && (text[at] == '#' || text[at] == '&')) {
        alteration += text[at] == '#' ? 1 : -1;
        ++at;
    }
    // Sharps and flats together, as in "c#&1", are refused; otherwise they would cancel out in the
    // count above.
    const bool mixed = text.find('#') != std::string::npos && text.find('&') != std::string::npos;
    const std::string_view octaveText = std::string_view(text).substr(at);
    // readNumber takes no sign, so it is cut off here and applied below. A missing octave, as in
    // "c" or "c-", leaves empty text and fails.
    const bool negative = !octaveText.empty() && octaveText[0] == '-';
    std::int64_t octave = 0;
    if (mixed || !readNumber(octaveText.substr(negative ? 1 : 0), octave)) {
        unknown();
    }
    const int step = (text[0] - 'a' + 5) % 7; // "a" is step 5, "c" step 0
    const int octaveNumber = static_cast<int>(negative ? -octave : octave);
    // Octave 1 is the origin, hence the subtraction: "f#0" has step 3 and gives 3 + 7 * (0 - 1) =
    // -4 with alteration 1.
    const Pitch pitch{step + 7 * (octaveNumber - 1), alteration};
    // The range is checked on the sounding key, since the octave and the number of accidentals are
    // each far less limited than the result may be.
    const int number = keyNumber(pitch.diatonic, pitch.alteration);
    if (number < 0 || number > highestKeyNumber) {
        fail(place, "pitch " + jsonQuoted(text) + " lies outside the key numbers 0 to 127 (c-4 to g6)");
    }
    return pitch;
}

// A plain string is the short form of an object with only a pitch; both tie flags then stay false.
Note noteAt(const Json& value, const Pointer& place) {
    if (value.is_string()) {
        return Note{pitchAt(value, place)};
    }
    checkFields(value, place, {"pitch"}, {"tieStart", "tieEnd"});
    return Note{pitchAt(value["pitch"], place / "pitch"), flagAt(value, "tieStart", place),
                flagAt(value, "tieEnd", place)};
}

// A plain string is a verse syllable, as is an object without a kind.
Lyric lyricAt(const Json& value, const Pointer& place) {
    if (value.is_string()) {
        return Lyric{value.get<std::string>()};
    }
    checkFields(value, place, {"text"}, {"kind"});
    Lyric lyric{textAt(value["text"], place / "text")};
    if (value.contains("kind")) {
        const std::string kind = textAt(value["kind"], place / "kind");
        if (kind == "chorus") {
            lyric.kind = LyricKind::chorus;
        } else if (kind == "section") {
            // "verse" needs no assignment, being the default, so the last branch is left to report
            // unknown kinds.
            lyric.kind = LyricKind::section;
        } else if (kind != "verse") {
            fail(place / "kind", "unknown lyric kind " + jsonQuoted(kind) +
                                     ", expected \"verse\", \"chorus\" or \"section\"");
        }
    }
    return lyric;
}

// Reads one entry that begins, unless it gives its own position, at cursor; moves cursor to its end.
Entry entryAt(const Json& value, const Pointer& place, Fraction& cursor) {
    checkFields(value, place, {"duration"},
                {"notes", "rest", "played", "position", "grace", "beamStart", "beamBreak", "lyric"});
    Entry entry;
    entry.duration = positiveFractionAt(value["duration"], place / "duration", "duration");
    if (entry.duration.denominator > 1 && unitsPerWhole % entry.duration.denominator != 0) {
        fail(place / "duration",
             "a notated duration must be a whole number of 1/4096 notes; use \"played\" for "
             "tuplets");
    }
    if (entry.duration.numerator * (unitsPerWhole / entry.duration.denominator) > longestNotatedUnits) {
        fail(place / "duration", "a notated duration must be shorter than 8 whole notes");
    }
    const bool rest = flagAt(value, "rest", place);
    if (rest == value.contains("notes")) {
        fail(place, rest ? "a rest has no \"notes\"" : "missing field \"notes\" (or \"rest\": true)");
    }
    if (!rest) {
        const Json& notes = arrayAt(value["notes"], place / "notes", notesPerEntry, "more than 12 notes");
        if (notes.empty()) {
            fail(place / "notes", "an entry needs at least one note");
        }
        for (std::size_t index = 0; index < notes.size(); ++index) {
            entry.notes.push_back(noteAt(notes[index], place / "notes" / index));
        }
    }
    entry.grace = flagAt(value, "grace", place);
    entry.beamStart = flagAt(value, "beamStart", place);
    entry.beamBreak = flagAt(value, "beamBreak", place);
    if (value.contains("lyric")) {
        entry.lyric = lyricAt(value["lyric"], place / "lyric");
    }
    if (entry.grace && value.contains("played")) {
        fail(place / "played", "a grace note takes no time");
    }
    entry.played = entry.grace ? Fraction{0, 1}
                   : value.contains("played")
                       ? positiveFractionAt(value["played"], place / "played", "played duration")
                       : entry.duration;
    if (!entry.grace && isBefore(entry.played, Fraction{1, unitsPerWhole})) {
        // Host units would round it to nothing, which makes it a grace note.
        fail(place / "played", "a played duration must be at least 1/4096 of a whole note");
    }
    entry.start =
        value.contains("position") ? fractionAt(value["position"], place / "position", "position") : cursor;
    const Fraction end = add(entry.start, entry.played, place);
    if (exceeds(end, longestMeasureWholes)) {
        fail(place, "the entry ends more than " + std::to_string(longestMeasureWholes) +
                        " whole notes into its measure");
    }
    if (!entry.grace) {
        cursor = end;
    }
    return entry;
}

// Meter and key carry on from measure to measure, so a field left out means no change. The first
// measure has nothing to inherit a meter from and must give one; without a key it keeps code 0.
Measure measureAt(const Json& value, const Pointer& place, const Measure& previous, bool first) {
    checkFields(value, place,
                first ? std::initializer_list<const char*>{"meter"} : std::initializer_list<const char*>{},
                first ? std::initializer_list<const char*>{"key"}
                      : std::initializer_list<const char*>{"meter", "key"});
    Measure measure = previous;
    if (value.contains("meter")) {
        const std::string meter = textAt(value["meter"], place / "meter");
        const std::size_t slash = meter.find('/');
        std::int64_t beats = 0;
        std::int64_t unit = 0;
        // The slash test must come first: without a slash, slash + 1 would wrap to 0 and the whole
        // text would be read as the unit.
        const bool read = slash != std::string::npos &&
                          readNumber(std::string_view(meter).substr(0, slash), beats) &&
                          readNumber(std::string_view(meter).substr(slash + 1), unit);
        // A power of two has a single bit set, so unit & (unit - 1) is 0: 8 & 7 is 0, but 6 & 5 is
        // 4.
        const bool powerOfTwo = unit > 0 && unit <= unitsPerWhole && (unit & (unit - 1)) == 0;
        if (!read || beats == 0 || beats > mostBeats || !powerOfTwo) {
            fail(place / "meter", "bad meter " + jsonQuoted(meter) +
                                      ", expected beats / a power of two up to 4096, such as \"6/8\"");
        }
        measure.beats = static_cast<int>(beats);
        measure.beatUnit = static_cast<int>(unit);
    }
    if (value.contains("key")) {
        const std::string name = textAt(value["key"], place / "key");
        const std::optional<std::int16_t> code = keyCodeOfName(name);
        if (!code) {
            fail(place / "key", "unknown key " + jsonQuoted(name) +
                                    ", expected a GUIDO key name such as \"C\", \"B&\" or \"f#\"");
        }
        measure.keyCode = *code;
    }
    return measure;
}

// A staff may give fewer than four layers, and a layer fewer measures than the score; what is left
// out is simply absent from the vectors. Code that reads a Layer must therefore check its size
// before using a measure index.
Staff staffAt(const Json& value, const Pointer& place, std::size_t measureCount) {
    checkFields(value, place, {"layers"}, {});
    const Json& layers = arrayAt(value["layers"], place / "layers", layerCount, "more than 4 layers");
    Staff staff;
    for (std::size_t layerIndex = 0; layerIndex < layers.size(); ++layerIndex) {
        const Pointer layerPlace = place / "layers" / layerIndex;
        const Json& measures =
            arrayAt(layers[layerIndex], layerPlace, measureCount,
                    "more measures than the " + std::to_string(measureCount) + " of the score");
        Layer& layer = staff.layers[layerIndex];
        for (std::size_t measureIndex = 0; measureIndex < measures.size(); ++measureIndex) {
            const Pointer measurePlace = layerPlace / measureIndex;
            const Json& entries =
                arrayAt(measures[measureIndex], measurePlace, mostEntries, "more than 32767 entries");
            std::vector<Entry>& written = layer.emplace_back();
            // Starts at 0 in every measure, so positions count from the measure's own start and
            // nothing carries over from the one before.
            Fraction cursor;
            for (std::size_t entryIndex = 0; entryIndex < entries.size(); ++entryIndex) {
                written.push_back(entryAt(entries[entryIndex], measurePlace / entryIndex, cursor));
            }
        }
    }
    return staff;
}

Score scoreAt(const Json& document) {
    const Pointer root;
    checkFields(document, root, {"measures", "staves"}, {});
    Score score;
    const Json& measures =
        arrayAt(document["measures"], root / "measures", mostMeasures, "more than 32767 measures");
    for (std::size_t index = 0; index < measures.size(); ++index) {
        // The measures have to be read in order, since each one starts as a copy of its
        // predecessor.
        const Measure previous = index == 0 ? Measure() : score.measures.back();
        score.measures.push_back(measureAt(measures[index], root / "measures" / index, previous, index == 0));
    }
    const Json& staves = arrayAt(document["staves"], root / "staves", mostStaves, "more than 32767 staves");
    // Both counts can be within their own limits and still be too large together: 9 staves of
    // 30000 measures make 270000, above 262144. It is checked before any staff is read.
    if (staves.size() * measures.size() > mostStaffMeasures) {
        fail(root / "staves", std::to_string(staves.size()) + " staves of " +
                                  std::to_string(measures.size()) + " measures are more than the " +
                                  std::to_string(mostStaffMeasures) + " staff measures a score may have");
    }
    for (std::size_t index = 0; index < staves.size(); ++index) {
        score.staves.push_back(staffAt(staves[index], root / "staves" / index, score.measures.size()));
    }
    return score;
}

// "line L, column C: what" from the JSON library's message, or only the what where the library
// names no place (a number too large for it).
std::string syntaxMessage(const nlohmann::json::exception& error) {
    const std::string text = error.what();
    const std::size_t at = text.find("at line ");
    if (at != std::string::npos) {
        // Skips only "at ", so the result begins with "line".
        return text.substr(at + 3);
    }
    // The library's messages begin with an identifier in brackets; the text proper starts after "]
    // ".
    const std::size_t what = text.find("] ");
    return what == std::string::npos ? text : text.substr(what + 2);
}

} // namespace

// Exactly one of score and error is filled: a fault gives no score, not even the part already
// read. The warnings stay empty here.
ScoreFileResult parseScore(const std::string& text, const std::string& name) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return {std::nullopt, name + ": not valid JSON: " + syntaxMessage(error), {}};
    }
    try {
        return {scoreAt(document), std::string(), {}};
    } catch (const ContentError& error) {
        // An empty pointer would print as nothing, so the top level is named in words. Otherwise
        // the place reads like "/staves/0/layers/0/2/1/duration": second entry of the third
        // measure in the first layer, with indexes counted from 0.
        const std::string place = error.place.empty() ? "the top level" : error.place.to_string();
        return {std::nullopt, name + ": at " + place + ": " + error.message, {}};
    }
}

} // namespace kelvane::host
