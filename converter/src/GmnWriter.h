#pragma once

#include "EditionMarks.h"
#include "Options.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vostrel {

constexpr int notWritten = -100;

// What the writer knows about the current segment (one subtrack's sequence): what it has written,
// so that an unchanged staff, stem direction, octave or duration is left out, and the clef, key and
// meter held back until the next event. Reset as a whole when a segment opens.
struct SegmentState {
    int beamDepth = 0;
    int currentStaff = -1;
    // -1 none written, 0 up, 1 down, 2 off.
    int stemState = -1;
    int lastOctave = notWritten;
    std::int64_t lastNumerator = -1;
    std::int64_t lastDenominator = -1;
    int lastDots = -1;
    bool inChord = false;
    int chordNoteCount = 0;
    int pendingClef[2] = {notWritten, notWritten};
    int pendingMeterDenominator = notWritten;
    int pendingMeterNumerator = notWritten;
    int pendingKey = notWritten;
    // Set once the chord separator of the event being written is out, so that it is written once.
    bool separatorWritten = false;
    // The edition's hairpin open in this segment, whether an event was written inside it, and whether
    // its end waits for the next event (a hairpin holds at least one).
    enum class Hairpin { none, crescendo, diminuendo } hairpin = Hairpin::none;
    bool hairpinHoldsEvent = false;
    bool hairpinEndDeferred = false;
    // Ranges of the edition's marks opened around the note, and around the chord, being written.
    int noteMarkRanges = 0;
    int chordMarkRanges = 0;
    // Directions after notes of the chord being written; they follow its closing brace.
    std::vector<const std::vector<Direction>*> heldAfter;
};

// The settings that shape the writer's text: how beams are written, the comment above each segment,
// a line break after each bar line, and clef, key and meter held back until the next event.
struct WriterSettings {
    BeamMode beamMode;
    bool trackComments;
    bool measureNewlines;
    bool deferAttributes;
};

// The writer's settings among the options of a run.
WriterSettings writerSettingsOf(const Options& runOptions);

// The writer of a run's GUIDO text: every tag, event and separator of the document is written by one
// of its operations. The run makes one for its output file and hands it down to the records. Write
// errors of the stream are not checked.
class GmnWriter {
public:
    // Writes into output, which the caller owns and keeps open while writing, as settings say.
    GmnWriter(std::FILE* output, const WriterSettings& settings) : output_(output), settings_(settings) {}
    GmnWriter(const GmnWriter&) = delete;
    GmnWriter& operator=(const GmnWriter&) = delete;

    void openDocument();
    void closeDocument();
    void openSegment(int track, int subtrack);
    void closeSegment();

    void selectStaff(int staff);
    void stemsUp();
    void stemsDown();
    void stemsOff();
    void tieBegin(int id);
    void tieEnd(int id);
    void slurBegin(int id);
    void slurEnd(int id);
    // A label of -1 is a plain chord; any other label marks a chord that spans tracks.
    void chordBegin(int label);
    void chordEnd(int label);
    void cueBegin();
    void cueEnd();
    void graceBegin();
    void graceEnd();
    void beamBegin(int count);
    void beamEnd(int count);
    void barLine();
    // A bar line with what the edition says at it: endings, repeat signs, double and final bars.
    void editionBarLine(const BarMarks& bar);

    // Clef, key and meter wait for the next event unless deferral is switched off.
    void setClef(int code);
    void setKey(int key);
    void setMeter(int numerator, int denominator);
    // Writes what is waiting: the clef of the current staff, the key, the meter.
    void flushPending();

    // One note or rest ("_") of a real duration in divisions against its notated value; a note whose
    // real duration differs from its notated value is written with its display duration. Durations
    // are fractions of 64-bit parts: a whole note of 4 x divisions need not fit in 32 bits.
    void writeNote(char letter, int alteration, int octave, int duration, std::int64_t whole,
                   std::int64_t numerator, std::int64_t denominator, int dots);
    void writeEvent(char letter, int alteration, int octave, std::int64_t numerator, std::int64_t denominator,
                    int dots);
    void writeEmpty(std::int64_t numerator, std::int64_t denominator, int dots);

    // The edition's marks of a note outside chords, in the order a note record writes them: the
    // directions where it begins (before everything else of the note), the ranges of its figures,
    // words, ornaments and articulations around its event (after what is waiting, just before the
    // event), their closing right after the event, and last the directions after it.
    void directions(const std::vector<Direction>& directions);
    void openMarkRanges(const NoteMarks& marks);
    // Closes the ranges opened around the note (by openMarkRanges or openChordNoteRange).
    void closeMarkRanges();
    // Opens the ranges of a chord's marks before the chord; they close with it. A cautionary
    // accidental belongs to its own note and is left to the two operations below.
    void openChordMarkRanges(const NoteMarks& marks);
    // The range of a cautionary accidental around a note inside a chord, after the chord separator.
    void openChordNoteRange(const NoteMarks& marks);
    // Holds the directions after the note until the note, or the chord it belongs to, is complete.
    void holdAfter(const std::vector<Direction>& directions);
    // A note record is written: outside a chord, the held directions and a hairpin end that waited for
    // an event follow now.
    void noteWritten();
    // Room below the staff of every system for the figures of figured bass: the GUIDO engine leaves
    // texts out when it spaces the systems.
    void roomForFigures();
    // The work's tempo words; written in the document's first segment only.
    void tempo(const std::string& words);

private:
    void writeStems(int state, const char* tag);
    void separateChordNote();
    void writeEventText(char letter, int alteration, int octave, std::int64_t numerator,
                        std::int64_t denominator, int dots);
    void writeDuration(std::int64_t numerator, std::int64_t denominator, int dots);
    void writeClef(int code);
    void writeKey(int key);
    void writeMeter(int numerator, int denominator);
    void writeDirection(const Direction& direction);
    void hairpinBegin(SegmentState::Hairpin kind);
    void hairpinEnd();
    void writeHairpinEnd();
    void voltaBegin(int ending, bool open);
    void voltaEnd();
    // Opens the ranges of the marks with the given ornament bits; returns how many it opened.
    int openRanges(const NoteMarks& marks, std::uint16_t ornaments);

    std::FILE* output_;
    const WriterSettings settings_;
    int segmentCount_ = 0;
    SegmentState segment_;
};

} // namespace vostrel
