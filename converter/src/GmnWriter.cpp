#include "GmnWriter.h"

#include <cinttypes>

namespace vostrel {

namespace {
const char kBannerLine[] = "%**************************************************";
}

WriterSettings writerSettingsOf(const Options& runOptions) {
    return {runOptions.beamMode, runOptions.trackComments, runOptions.measureNewlines,
            runOptions.deferAttributes};
}

void GmnWriter::openDocument() {
    segmentCount_ = 0;
    std::fprintf(output_, "{");
}

void GmnWriter::closeDocument() {
    std::fprintf(output_, "\n}\n");
}

void GmnWriter::openSegment(int track, int subtrack) {
    segment_ = SegmentState{};
    ++segmentCount_;
    if (segmentCount_ > 1)
        std::fprintf(output_, ",");
    std::fprintf(output_, "\n");
    if (settings_.trackComments) {
        std::fprintf(output_, "\n%s\n", kBannerLine);
        if (track == -1)
            std::fprintf(output_, "%% subtrack %i from unmarked track", subtrack);
        else
            std::fprintf(output_, "%% subtrack %i from track %i", subtrack, track);
        std::fprintf(output_, "\n%s", kBannerLine);
    }
    std::fprintf(output_, "\n[ ");
    selectStaff(1);
    std::fprintf(output_, settings_.beamMode == BeamMode::Automatic ? "\\beamsAuto " : "\\beamsOff ");
}

void GmnWriter::closeSegment() {
    std::fprintf(output_, "]");
}

void GmnWriter::selectStaff(int staff) {
    if (staff == segment_.currentStaff)
        return;
    std::fprintf(output_, "\\staff<%i> ", staff);
    segment_.currentStaff = staff;
}

void GmnWriter::writeStems(int state, const char* tag) {
    if (segment_.stemState == state)
        return;
    std::fprintf(output_, "%s", tag);
    segment_.stemState = state;
}

void GmnWriter::stemsUp() {
    writeStems(0, "\\stemsUp ");
}
void GmnWriter::stemsDown() {
    writeStems(1, "\\stemsDown ");
}
void GmnWriter::stemsOff() {
    writeStems(2, "\\stemsOff ");
}

void GmnWriter::tieBegin(int id) {
    std::fprintf(output_, "\\tieBegin:%i ", id);
}
void GmnWriter::tieEnd(int id) {
    std::fprintf(output_, "\\tieEnd:%i ", id);
}
void GmnWriter::slurBegin(int id) {
    std::fprintf(output_, "\\slurBegin:%i ", id);
}
void GmnWriter::slurEnd(int id) {
    std::fprintf(output_, "\\slurEnd:%i ", id);
}

void GmnWriter::chordBegin(int label) {
    segment_.inChord = true;
    segment_.chordNoteCount = 0;
    if (label == -1)
        std::fprintf(output_, "{ ");
    else
        std::fprintf(output_, "\\splitChord <\"label%i\">( { ", label);
}

void GmnWriter::chordEnd(int label) {
    segment_.inChord = false;
    std::fprintf(output_, label == -1 ? "} " : "} )");
}

void GmnWriter::cueBegin() {
    std::fprintf(output_, "\\cueBegin ");
}
void GmnWriter::cueEnd() {
    std::fprintf(output_, "\\cueEnd ");
}
void GmnWriter::graceBegin() {
    std::fprintf(output_, "\\grace( ");
}
void GmnWriter::graceEnd() {
    std::fprintf(output_, ") ");
}

void GmnWriter::beamBegin(int count) {
    switch (settings_.beamMode) {
    case BeamMode::Grouped:
        // A further beam level inside an open beam group writes nothing.
        if (segment_.beamDepth == 0)
            std::fprintf(output_, "\\beamBegin ");
        segment_.beamDepth += count;
        break;
    case BeamMode::PerLevel:
        for (int i = 0; i < count; ++i)
            std::fprintf(output_, "\\beamBegin ");
        break;
    case BeamMode::Automatic:
    case BeamMode::Off:
        break;
    }
}

void GmnWriter::beamEnd(int count) {
    switch (settings_.beamMode) {
    case BeamMode::Grouped:
        segment_.beamDepth -= count;
        if (segment_.beamDepth == 0)
            std::fprintf(output_, "\\beamEnd ");
        break;
    case BeamMode::PerLevel:
        for (int i = 0; i < count; ++i)
            std::fprintf(output_, "\\beamEnd ");
        break;
    case BeamMode::Automatic:
    case BeamMode::Off:
        break;
    }
}

void GmnWriter::barLine() {
    std::fprintf(output_, "|");
    if (settings_.measureNewlines)
        std::fprintf(output_, "\n");
}

void GmnWriter::setClef(int code) {
    if (segment_.currentStaff == 1 || segment_.currentStaff == 2)
        segment_.pendingClef[segment_.currentStaff - 1] = code;
    if (!settings_.deferAttributes)
        writeClef(code);
}

void GmnWriter::setKey(int key) {
    segment_.pendingKey = key;
    if (!settings_.deferAttributes)
        writeKey(key);
}

void GmnWriter::setMeter(int numerator, int denominator) {
    segment_.pendingMeterNumerator = numerator;
    segment_.pendingMeterDenominator = denominator;
    if (!settings_.deferAttributes)
        writeMeter(numerator, denominator);
}

void GmnWriter::flushPending() {
    if (!settings_.deferAttributes)
        return;
    if (segment_.currentStaff == 1 || segment_.currentStaff == 2) {
        const int clef = segment_.pendingClef[segment_.currentStaff - 1];
        if (clef != kNotWritten) {
            writeClef(clef);
            segment_.pendingClef[0] = kNotWritten;
            segment_.pendingClef[1] = kNotWritten;
        }
    }
    if (segment_.pendingKey != kNotWritten) {
        writeKey(segment_.pendingKey);
        segment_.pendingKey = kNotWritten;
    }
    if (segment_.pendingMeterNumerator != kNotWritten && segment_.pendingMeterDenominator != kNotWritten) {
        writeMeter(segment_.pendingMeterNumerator, segment_.pendingMeterDenominator);
        segment_.pendingMeterNumerator = kNotWritten;
        segment_.pendingMeterDenominator = kNotWritten;
    }
}

// The clef code is the MuseData clef number: tens digit (mod 3) the clef sign, units digit the line
// counted from the top, and 30 or 60 more an octave down or up.
void GmnWriter::writeClef(int code) {
    std::fprintf(output_, "\\clef<");
    switch ((code / 10) % 3) {
    case 0:
        std::fprintf(output_, "\"g");
        break;
    case 1:
        std::fprintf(output_, "\"c");
        break;
    case 2:
        std::fprintf(output_, "\"f");
        break;
    default:
        break;
    }
    std::fprintf(output_, "%i", 6 - code % 10);
    switch (code / 30) {
    case 0:
        std::fprintf(output_, "\"> ");
        break;
    case 1:
        std::fprintf(output_, "-8\"> ");
        break;
    case 2:
        std::fprintf(output_, "+8\"> ");
        break;
    default:
        break;
    }
}

void GmnWriter::writeKey(int key) {
    std::fprintf(output_, "\\key<%i> ", key);
}

// MuseData writes common time as 1/1 and alla breve as 0/0; GUIDO has a sign for each.
void GmnWriter::writeMeter(int numerator, int denominator) {
    if (numerator == 1 && denominator == 1)
        std::fprintf(output_, "\\meter<\"C\"> ");
    else if (numerator == 0 && denominator == 0)
        std::fprintf(output_, "\\meter<\"C/\"> ");
    else
        std::fprintf(output_, "\\meter<\"%i/%i\"> ", numerator, denominator);
}

void GmnWriter::writeNote(char letter, int alteration, int octave, int duration, std::int64_t whole,
                          std::int64_t numerator, std::int64_t denominator, int dots) {
    flushPending();
    // Dotted values are 3/2 and 7/4 of the plain value; the fractions are compared exactly.
    std::int64_t factorNumerator = 1;
    std::int64_t factorDenominator = 1;
    if (dots == 1) {
        factorNumerator = 3;
        factorDenominator = 2;
    } else if (dots == 2) {
        factorNumerator = 7;
        factorDenominator = 4;
    }
    const bool realIsNotated =
        duration * denominator * factorDenominator == whole * numerator * factorNumerator;
    if (realIsNotated) {
        writeEvent(letter, alteration, octave, numerator, denominator, dots);
        return;
    }
    // The chord separator comes before the display range: "( ," is not GUIDO.
    separateChordNote();
    std::fprintf(output_, "\\dispDur<%" PRId64 ",%" PRId64 ",%i>( ", numerator, denominator, dots);
    writeEventText(letter, alteration, octave, duration, whole, 0);
    std::fprintf(output_, ") ");
}

void GmnWriter::writeEvent(char letter, int alteration, int octave, std::int64_t numerator,
                           std::int64_t denominator, int dots) {
    flushPending();
    separateChordNote();
    writeEventText(letter, alteration, octave, numerator, denominator, dots);
}

void GmnWriter::writeEmpty(std::int64_t numerator, std::int64_t denominator, int dots) {
    flushPending();
    std::fprintf(output_, "empty");
    writeDuration(numerator, denominator, dots);
    std::fprintf(output_, " ");
}

void GmnWriter::separateChordNote() {
    if (!segment_.inChord)
        return;
    ++segment_.chordNoteCount;
    if (segment_.chordNoteCount > 1)
        std::fprintf(output_, ",");
}

void GmnWriter::writeEventText(char letter, int alteration, int octave, std::int64_t numerator,
                               std::int64_t denominator, int dots) {
    if (letter == '_') {
        std::fprintf(output_, "_");
    } else {
        std::fprintf(output_, "%c", letter);
        static const char* const kAccidentals[] = {"&&", "&", "", "#", "##"};
        if (alteration >= -2 && alteration <= 2)
            std::fprintf(output_, "%s", kAccidentals[alteration + 2]);
        if (octave != segment_.lastOctave) {
            std::fprintf(output_, "%i", octave);
            segment_.lastOctave = octave;
        }
    }
    writeDuration(numerator, denominator, dots);
    std::fprintf(output_, " ");
}

void GmnWriter::writeDuration(std::int64_t numerator, std::int64_t denominator, int dots) {
    if (numerator != segment_.lastNumerator || denominator != segment_.lastDenominator ||
        dots != segment_.lastDots) {
        std::fprintf(output_, "*%" PRId64 "/%" PRId64, numerator, denominator);
        segment_.lastNumerator = numerator;
        segment_.lastDenominator = denominator;
        segment_.lastDots = dots;
    }
    for (int i = 0; i < dots; ++i)
        std::fprintf(output_, ".");
}

} // namespace vostrel
