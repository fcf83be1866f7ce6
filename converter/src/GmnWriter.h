#pragma once

#include "Options.h"

#include <cstdint>
#include <cstdio>

namespace vostrel {

constexpr int kNotWritten = -100;

// What the writer knows about the current segment (one subtrack's sequence): what it has written,
// so that an unchanged staff, stem direction, octave or duration is left out, and the clef, key and
// meter held back until the next event. Reset as a whole when a segment opens.
struct SegmentState {
    int beamDepth = 0;
    int currentStaff = -1;
    // -1 none written, 0 up, 1 down, 2 off.
    int stemState = -1;
    int lastOctave = kNotWritten;
    std::int64_t lastNumerator = -1;
    std::int64_t lastDenominator = -1;
    int lastDots = -1;
    bool inChord = false;
    int chordNoteCount = 0;
    int pendingClef[2] = {kNotWritten, kNotWritten};
    int pendingMeterDenominator = kNotWritten;
    int pendingMeterNumerator = kNotWritten;
    int pendingKey = kNotWritten;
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

private:
    void writeStems(int state, const char* tag);
    void separateChordNote();
    void writeEventText(char letter, int alteration, int octave, std::int64_t numerator,
                        std::int64_t denominator, int dots);
    void writeDuration(std::int64_t numerator, std::int64_t denominator, int dots);
    void writeClef(int code);
    void writeKey(int key);
    void writeMeter(int numerator, int denominator);

    std::FILE* output_;
    const WriterSettings settings_;
    int segmentCount_ = 0;
    SegmentState segment_;
};

} // namespace vostrel
