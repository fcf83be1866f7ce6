#include "FramingWriter.h"

#include "ExportOptions.h"
#include "PitchText.h"
#include "PluginInfo.h"

namespace kelvane {

void FramingWriter::openDocument() {
    if (option(optComments)) {
        writeHeader();
    }
    output_.write("{");
}

void FramingWriter::writeHeader() {
    output_.writeFormatted("(* Created by Export to GUIDO Music Notation plugin, v%4s *)\r\n", versionText);
    // The line is 61 characters wide: the address is padded with blanks up to the closing "*)".
    output_.writeFormatted("(* For more information see %-31s*)\r\n", webAddress);
    // Sits inside the header, so this line needs optComments as well as optDebugInfo.
    if (option(optDebugInfo)) {
        output_.writeFormatted("(* Option code for export is: %2i                           *)\r\n",
                               static_cast<std::int32_t>(options_));
    }
    output_.write("\r\n");
}

void FramingWriter::closeDocument() {
    output_.write("}");
}

void FramingWriter::nextStaff() {
    // A staff of one sequence keeps the stem directions the engine chooses.
    output_.releaseHold(stemHold);
    ++staffOrdinal_;
    sequencesInStaff_ = 0;
}

void FramingWriter::openSequence(std::int32_t keyCode) {
    if (sequencesWritten_ > 0) {
        output_.write(option(optLineBreaks) ? ",\r\n\r\n" : ",\r\n");
    }
    ++sequencesWritten_;
    output_.write("[ ");
    // The staff tag comes first: the GUIDO engine puts a voice whose sequence begins with another
    // tag on a staff of its own before it moves it, and draws that staff empty.
    if (option(optStaffNumbersAndBars)) {
        output_.writeFormatted("\\staff<%i> ", staffOrdinal_);
    }
    if (option(optBeaming)) {
        output_.write("\\beamsOff ");
    }
    writeStemDirection();
    ++sequencesInStaff_;
    writeKey(keyCode);
}

void FramingWriter::writeStemDirection() {
    // Sequences of one staff share its lines: the first one's stems go up and the others' down, so
    // that the voices do not read as one line of chords. Whether the first one has company is known
    // only when the second opens, so the first one's text is held until then, or until the staff ends.
    if (sequencesInStaff_ == 0) {
        output_.placeHold(stemHold);
        return;
    }
    if (sequencesInStaff_ == 1) {
        output_.insertAtHold(stemHold, "\\stemsUp ");
        output_.releaseHold(stemHold);
    }
    output_.write("\\stemsDown ");
}

void FramingWriter::closeSequence() {
    output_.write("]");
}

void FramingWriter::writeKey(std::int32_t keyCode) {
    kelvane::writeKey(output_, keyCode);
}

void FramingWriter::writeMeter(const Meter& meter) {
    output_.writeFormatted("\\meter<\"%i/%i\"> ", int{meter.numerator}, int{meter.denominator});
}

void FramingWriter::writeGap(std::int64_t length) {
    writeFiller(output_, filler(), length, length);
}

void FramingWriter::writeStretch(std::int64_t numerator, std::int64_t denominator) {
    writeFractionFiller(output_, filler(), numerator, denominator);
}

void FramingWriter::completeMeasure(std::int64_t position, const Meter& meter) {
    // The result can be ignored: a full measure needs no filler.
    writeMeasureFill(output_, position, meter.numerator, meter.denominator, filler());
}

void FramingWriter::writeBarLine(int measure) {
    writeBar();
    if (measure % 3 == 0) {
        if (option(optLineBreaks)) {
            output_.write("\r\n");
        }
        if (option(optComments)) {
            output_.writeFormatted("(* M.%i *) ", measure + 1);
        }
    }
}

void FramingWriter::writeBar() {
    if (option(optStaffNumbersAndBars)) {
        output_.write("| ");
    }
}

} // namespace kelvane
