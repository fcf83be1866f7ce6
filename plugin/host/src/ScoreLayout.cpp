#include "ScoreLayout.h"

#include "HostPitch.h"
#include "kelvane/FinaleHostApi.h"
#include "kelvane/RecordFields.h"

namespace kelvane::host {

namespace {

// The largest value of a signed 16-bit identifier, 32767.
constexpr std::int32_t syllablesPerBlock = 0x7FFF;

// Whole notes in host units, rounded to the nearest unit, half a unit up (tuplets do not divide
// evenly). Computed by long division, so that no product of a file's numbers can overflow; the
// readers keep lengths and positions within 1024 whole notes.
std::int32_t units(const Fraction& length) {
    std::int64_t whole = length.numerator / length.denominator;
    std::int64_t rest = length.numerator % length.denominator;
    if (rest < 0) {
        rest += length.denominator;
        --whole;
    }
    // halves = floor(rest / denominator * 2 * 4096), one bit at a time: rest < denominator < 2^63,
    // so twice the remainder fits into 64 unsigned bits.
    const auto denominator = static_cast<std::uint64_t>(length.denominator);
    auto remainder = static_cast<std::uint64_t>(rest);
    std::uint64_t halves = 0;
    for (std::int64_t bit = 1; bit < 2 * FINALE_UNITS_PER_WHOLE; bit *= 2) {
        remainder *= 2;
        halves *= 2;
        if (remainder >= denominator) {
            remainder -= denominator;
            ++halves;
        }
    }
    return static_cast<std::int32_t>(whole * FINALE_UNITS_PER_WHOLE +
                                     static_cast<std::int64_t>((halves + 1) / 2));
}

std::uint32_t lyricTag(LyricKind kind) {
    switch (kind) {
    case LyricKind::chorus:
        return FINALE_TAG_LYRIC_SECOND;
    case LyricKind::section:
        return FINALE_TAG_LYRIC_THIRD;
    case LyricKind::verse:
        break;
    }
    return FINALE_TAG_LYRIC_FIRST;
}

std::uint32_t entryFlags(const Entry& entry) {
    std::uint32_t flags = entry.notes.empty() ? 0 : FINALE_EF_NOTE;
    flags |= entry.beamStart ? FINALE_EF_BEAM_START : 0;
    flags |= entry.beamBreak ? FINALE_EF_SECONDARY_BREAK : 0;
    flags |= entry.lyric ? FINALE_EF_LYRIC : 0;
    flags |= entry.tuplet ? FINALE_EF_TUPLET_START : 0;
    return flags;
}

// A note as the host keeps it: its step counted from the key's tonic and its alteration against
// the key signature, so that the key in effect gives back the sounding pitch.
void putNote(unsigned char* record, const Note& note, std::int16_t keyCode, int index) {
    const Pitch& pitch = note.pitch;
    // Where the signature already raises the step by 1, a raised pitch is stored as 0 and a
    // natural one as -1.
    const int fromSignature = pitch.alteration - signatureAlteration(keyCode, stepOf(pitch.diatonic));
    NoteFields fields;
    fields.tcd = static_cast<std::int16_t>(pitch.diatonic - tonicStep(keyCode));
    fields.alteration = static_cast<std::int16_t>(fromSignature);
    fields.noteId = static_cast<std::int16_t>(index + 1);
    fields.flag = (note.tieStart ? FINALE_NOTE_TIE_BEGIN : 0) | (note.tieEnd ? FINALE_NOTE_TIE_END : 0);
    writeNote(record, fields);
}

class Layout {
public:
    explicit Layout(const Score& score) : score_(score) {}

    LaidOutScore run() {
        laidOut_.staffCount = static_cast<int>(score_.staves.size());
        laidOut_.measureCount = static_cast<int>(score_.measures.size());
        for (std::size_t index = 0; index < score_.measures.size(); ++index) {
            addMeasure(static_cast<int>(index) + 1, score_.measures[index]);
        }
        laidOut_.frames.reserve(score_.staves.size() * score_.measures.size() * layerCount);
        for (const Staff& staff : score_.staves) {
            for (std::size_t measure = 0; measure < score_.measures.size(); ++measure) {
                for (const Layer& layer : staff.layers) {
                    laidOut_.frames.push_back(frameOf(layer, measure));
                }
            }
        }
        return std::move(laidOut_);
    }

private:
    void addMeasure(int number, const Measure& measure) {
        laidOut_.keyCodes.push_back(measure.keyCode);
        std::vector<unsigned char> key(FINALE_MEASURE_SPEC_KEY_SIZE, 0);
        writeMeasureSpecKey(key.data(), static_cast<std::int16_t>(number));
        std::vector<unsigned char> measureSpec(FINALE_MEASURE_SPEC_SIZE, 0);
        writeMeasureSpec(measureSpec.data(),
                         {static_cast<std::int16_t>(measure.beats),
                          static_cast<std::int16_t>(FINALE_UNITS_PER_WHOLE / measure.beatUnit)});
        laidOut_.records[RecordKey{FINALE_TAG_MEASURE_SPEC, key}] = measureSpec;
    }

    FrameEntries frameOf(const Layer& layer, std::size_t measure) {
        FrameEntries frame;
        // A layer may hold fewer measures than the score. It still gets an empty frame, or all
        // later frames would slip out of their index.
        if (measure >= layer.size()) {
            return frame;
        }
        const std::int16_t keyCode = score_.measures[measure].keyCode;
        for (const Entry& entry : layer[measure]) {
            frame.bytes.resize(frame.bytes.size() + FINALE_ENTRY_SIZE, 0);
            // The address is taken after the resize, which may move the whole buffer.
            putEntry(frame.bytes.data() + frame.bytes.size() - FINALE_ENTRY_SIZE, entry, keyCode);
            ++frame.count;
        }
        return frame;
    }

    void putEntry(unsigned char* record, const Entry& entry, std::int16_t keyCode) {
        const std::int32_t number = ++lastEntryNumber_;
        const std::int32_t start = units(entry.start);
        // Rounding both ends keeps tuplets adding up to the exact length of their group; the
        // readers let through only entries whose end can be added exactly.
        const std::int32_t end = units(sum(entry.start, entry.played).value());
        EntryFields fields;
        fields.number = number;
        fields.dura = static_cast<std::int16_t>(units(entry.duration));
        fields.ef = entryFlags(entry);
        // A rest is one note record in use, with no pitch of its own.
        fields.numNotes = static_cast<std::int16_t>(entry.notes.empty() ? 1 : entry.notes.size());
        fields.elldur = start;
        fields.actdur = end - start;
        writeEntry(record, fields);
        for (std::size_t index = 0; index < entry.notes.size(); ++index) {
            putNote(entryNote(record, static_cast<int>(index)), entry.notes[index], keyCode,
                    static_cast<int>(index));
        }
        if (entry.notes.empty()) {
            NoteFields restNote;
            restNote.noteId = 1;
            writeNote(entryNote(record, 0), restNote);
        }
        if (entry.lyric) {
            addLyric(number, *entry.lyric);
        }
        if (entry.tuplet) {
            addTuplet(number, *entry.tuplet);
        }
    }

    void addTuplet(std::int32_t entryNumber, const Tuplet& tuplet) {
        std::vector<unsigned char> key(FINALE_TUPLET_KEY_SIZE, 0);
        writeTupletKey(key.data(), entryNumber);
        std::vector<unsigned char> definition(FINALE_TUPLET_SIZE, 0);
        writeTuplet(definition.data(), {static_cast<std::int16_t>(tuplet.actual),
                                        static_cast<std::int16_t>(tuplet.normal), units(tuplet.span)});
        laidOut_.records[RecordKey{FINALE_TAG_TUPLET, key}] = definition;
    }

    void addLyric(std::int32_t entryNumber, const Lyric& lyric) {
        const std::uint32_t tag = lyricTag(lyric.kind);
        // The syllables of each kind are numbered from 1 in the second identifier; the first one
        // counts blocks of as many syllables as a 16-bit number holds.
        const std::int32_t syllable = ++syllableCount_[tag];
        // Syllable 32767 gets the pair (1, 32767) and syllable 32768 the pair (2, 1), so the count
        // goes on without overflowing either identifier.
        const auto id1 = static_cast<std::int16_t>(1 + (syllable - 1) / syllablesPerBlock);
        const auto id2 = static_cast<std::int16_t>(1 + (syllable - 1) % syllablesPerBlock);
        std::vector<unsigned char> key(FINALE_LYRIC_KEY_SIZE, 0);
        writeLyricKey(key.data(), entryNumber);
        std::vector<unsigned char> assignment(FINALE_LYRIC_ASSIGNMENT_SIZE, 0);
        writeLyricAssignment(assignment.data(), {id1, id2});
        laidOut_.records[RecordKey{tag, key}] = assignment;
        laidOut_.texts[TextKey{tag, id1, id2}] = lyric.text;
    }

    const Score& score_;
    LaidOutScore laidOut_;
    std::int32_t lastEntryNumber_ = 0;
    std::map<std::uint32_t, std::int32_t> syllableCount_;
};

} // namespace

LaidOutScore layOutScore(const Score& score) {
    return Layout(score).run();
}

} // namespace kelvane::host
