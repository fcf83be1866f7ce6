#include "ExportDriver.h"

#include "DurationText.h"
#include "EntryWriter.h"
#include "ExportOptions.h"
#include "HostRecords.h"
#include "OutputBuffer.h"
#include "PendingEntries.h"
#include "PitchText.h"
#include "PluginInfo.h"
#include "TextOutput.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace kelvane {

namespace {

constexpr std::int32_t endOfMeasure = 0x7FFFFFFF;
constexpr std::int32_t allHolds = -1;

// The fields of the host's ExportRegion that the export reads.
struct Region {
    std::int16_t frameArgument;
    int firstStaff;
    int firstMeasure;
    std::int32_t startPosition;
    int lastStaff;
    int lastMeasure;
    std::int32_t endPosition;
};

Region readRegion(const void* region) {
    return {readInt16(region, FINALE_REGION_FRAME_ARGUMENT), readInt16(region, FINALE_REGION_FIRST_STAFF),
            readInt16(region, FINALE_REGION_FIRST_MEASURE),  readInt32(region, FINALE_REGION_START_POSITION),
            readInt16(region, FINALE_REGION_LAST_STAFF),     readInt16(region, FINALE_REGION_LAST_MEASURE),
            readInt32(region, FINALE_REGION_END_POSITION)};
}

struct Meter {
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;

    bool operator!=(const Meter& other) const {
        return numerator != other.numerator || denominator != other.denominator;
    }
};

// One export: walks the region staff by staff, layer by layer and measure by measure, writes the
// framing of every sequence and measure, and hands each entry it takes to the entry writer.
class ExportRun {
public:
    ExportRun(std::FILE* file, const Region& region, std::uint32_t options)
        : output_(file), writer_(output_, options), region_(region), options_(options) {}

    void run();

private:
    bool option(std::uint32_t mask) const { return (options_ & mask) != 0; }

    void writeHeader();
    void exportLayer(int staff, int layer);
    void walkLayer(int staff, int layer);
    void exportMeasure(int staff, int layer, int measure);
    void takeEntry(const void* frame, int staff, int measure, int index);
    void openSequence(std::int32_t keyCode);
    void closeSequence();
    void fillMeasure();
    void writeBarLine(int measure);
    void writeKey(std::int32_t keyCode);
    void writeMeter();
    void writeFractionFiller(std::int64_t numerator, std::int64_t denominator);

    TextOutput output_;
    EntryWriter writer_;
    const Region region_;
    const std::uint32_t options_;

    int sequencesWritten_ = 0;
    int staffOrdinal_ = 1;
    int sequencesInStaff_ = 0;
    std::int32_t previousKeyCode_ = 0;
    Meter previousMeter_;
    bool furtherPass_ = false;
    PendingList pending_;

    // State of one layer pass.
    bool sequenceOpen_ = false;
    std::int64_t offsetNumerator_ = 0;
    std::int64_t offsetDenominator_ = 1;
    int takenInPass_ = 0;

    // State of one measure.
    Meter meter_;
    bool meterChanged_ = false;
    bool measureHadEntry_ = false;
    std::int32_t startLimit_ = 0;
    std::int32_t endLimit_ = endOfMeasure;
    std::int64_t runningPosition_ = 0;
};

void ExportRun::run() {
    if (option(optComments)) {
        writeHeader();
    }
    output_.write("{");
    for (int staff = region_.firstStaff; staff <= region_.lastStaff; ++staff) {
        for (int layer = 0; layer < 4; ++layer) {
            exportLayer(staff, layer);
        }
        ++staffOrdinal_;
        sequencesInStaff_ = 0;
    }
    output_.write("}");
    output_.releaseHold(allHolds);
}

void ExportRun::writeHeader() {
    output_.writeFormatted("(* Created by Export to GUIDO Music Notation plugin, v%4s *)\r\n", versionText);
    // The line is 61 characters wide: the address is padded with blanks up to the closing "*)".
    output_.writeFormatted("(* For more information see %-31s*)\r\n", webAddress);
    if (option(optDebugInfo)) {
        output_.writeFormatted("(* Option code for export is: %2i                           *)\r\n",
                               static_cast<std::int32_t>(options_));
    }
    output_.write("\r\n");
}

void ExportRun::exportLayer(int staff, int layer) {
    // Entries put aside in one pass are written by a further pass of the same layer. A pass that
    // takes nothing ends the repetition (a host may hand out other frames the second time); what
    // is still untaken then is dropped.
    for (;;) {
        walkLayer(staff, layer);
        if (!pending_) {
            return;
        }
        if (allPendingTaken(pending_) != 0 || (furtherPass_ && takenInPass_ == 0)) {
            freePending(pending_);
            furtherPass_ = false;
            return;
        }
        furtherPass_ = true;
    }
}

void ExportRun::walkLayer(int staff, int layer) {
    sequenceOpen_ = false;
    offsetNumerator_ = 0;
    offsetDenominator_ = 1;
    takenInPass_ = 0;
    for (int measure = region_.firstMeasure; measure <= region_.lastMeasure; ++measure) {
        exportMeasure(staff, layer, measure);
    }
    closeSequence();
}

void ExportRun::exportMeasure(int staff, int layer, int measure) {
    startLimit_ = measure == region_.firstMeasure ? region_.startPosition : 0;
    endLimit_ = measure == region_.lastMeasure ? region_.endPosition : endOfMeasure;
    measureMeter(static_cast<std::int16_t>(measure), &meter_.numerator, &meter_.denominator);
    meterChanged_ = meter_ != previousMeter_;
    previousMeter_ = meter_;
    measureHadEntry_ = false;
    output_.releaseHold(beamHold);
    writer_.startMeasure();

    void* frame = HostLoadFrame(region_.frameArgument, static_cast<std::int16_t>(staff),
                                static_cast<std::int16_t>(measure), static_cast<std::int16_t>(layer), 1,
                                FINALE_INTERFACE_VERSION);
    const int count = frameEntryCount(frame);
    for (int index = 0; index < count; ++index) {
        takeEntry(frame, staff, measure, index);
    }
    if (option(optBeaming)) {
        writer_.endMeasure();
    }
    fillMeasure();
    HostReleaseFrame(frame, FINALE_INTERFACE_VERSION);
    if (measure != region_.lastMeasure && sequenceOpen_) {
        writeBarLine(measure);
    }
    addFraction(meter_.numerator, meter_.denominator, &offsetNumerator_, &offsetDenominator_);
}

void ExportRun::takeEntry(const void* frame, int staff, int measure, int index) {
    const unsigned char* entry = frameEntry(frame, index);
    const std::int32_t elldur = readInt32(entry, FINALE_ENTRY_ELLDUR);
    if (elldur < startLimit_ || elldur > endLimit_) {
        return;
    }
    const auto measureNumber = static_cast<std::int16_t>(measure);
    const auto entryIndex = static_cast<std::int16_t>(index);
    if (furtherPass_) {
        if (takePending(frame, measureNumber, entryIndex, pending_) == 0) {
            return;
        }
        ++takenInPass_;
    }

    const std::int32_t context =
        HostStaffContext(static_cast<std::int16_t>(staff), 0, FINALE_INTERFACE_VERSION);
    const std::int32_t keyCode = HostKeyOfMeasure(measureNumber, context, 1, 0, FINALE_INTERFACE_VERSION);
    const bool keyChanged = keyCode != previousKeyCode_;
    previousKeyCode_ = keyCode;
    writer_.setKeyCode(keyCode);

    const bool opensSequence = !sequenceOpen_;
    if (opensSequence) {
        openSequence(keyCode);
    } else if (keyChanged) {
        writeKey(keyCode);
    }
    if (meterChanged_) {
        writeMeter();
        meterChanged_ = false;
    }
    if (opensSequence && offsetNumerator_ != 0) {
        // The sequence begins late: fill the measures of the pass before it.
        writeFractionFiller(offsetNumerator_, offsetDenominator_);
    }
    measureHadEntry_ = true;

    if (runningPosition_ > elldur && !furtherPass_ &&
        addPending(frame, measureNumber, entryIndex, pending_)) {
        // It begins before the entries written so far have ended: a further pass writes it.
        return;
    }
    if (runningPosition_ < elldur) {
        output_.write(fillerEvent(sequencesInStaff_));
        formatDuration(elldur - runningPosition_, elldur - runningPosition_, output_.buffer());
        output_.writeBuffer();
        output_.write(" ");
        runningPosition_ = elldur;
    }
    writer_.writeEntry(entry);
    runningPosition_ += readInt32(entry, FINALE_ENTRY_ACTDUR);
}

void ExportRun::openSequence(std::int32_t keyCode) {
    if (sequencesWritten_ > 0) {
        output_.write(option(optLineBreaks) ? ",\r\n\r\n" : ",\r\n");
    }
    ++sequencesWritten_;
    sequenceOpen_ = true;
    meterChanged_ = true;
    output_.write("[ ");
    if (option(optBeaming)) {
        output_.write("\\beamsOff ");
    }
    if (option(optStaffNumbersAndBars)) {
        output_.writeFormatted("\\staff<%i> ", staffOrdinal_);
    }
    ++sequencesInStaff_;
    runningPosition_ = 0;
    writeKey(keyCode);
}

void ExportRun::closeSequence() {
    if (!sequenceOpen_) {
        return;
    }
    writer_.closeGraceGroup();
    output_.write("]");
    sequenceOpen_ = false;
}

void ExportRun::fillMeasure() {
    if (!sequenceOpen_) {
        return;
    }
    if (measureHadEntry_) {
        if (formatMeasureFill(runningPosition_, meter_.numerator, meter_.denominator, sequencesInStaff_,
                              output_.buffer()) == 1) {
            output_.writeBuffer();
        }
        return;
    }
    // No entry of the pass in this measure: a rest or empty event as long as the measure.
    if (meterChanged_) {
        writeMeter();
    }
    writeFractionFiller(meter_.numerator, meter_.denominator);
}

void ExportRun::writeBarLine(int measure) {
    if (option(optStaffNumbersAndBars)) {
        output_.write("| ");
    }
    if (measure % 3 == 0) {
        if (option(optLineBreaks)) {
            output_.write("\r\n");
        }
        if (option(optComments)) {
            output_.writeFormatted("(* M.%i *) ", measure + 1);
        }
    }
    runningPosition_ = 0;
}

void ExportRun::writeKey(std::int32_t keyCode) {
    formatKey(keyCode, output_.buffer());
    output_.writeBuffer();
}

void ExportRun::writeMeter() {
    output_.writeFormatted("\\meter<\"%i/%i\"> ", int{meter_.numerator}, int{meter_.denominator});
}

void ExportRun::writeFractionFiller(std::int64_t numerator, std::int64_t denominator) {
    output_.writeFormatted("%s*%" PRId64 "/%" PRId64 " ", fillerEvent(sequencesInStaff_), numerator,
                           denominator);
}

void showWriteError(HWND owner) {
    MessageBoxA(owner, "Couldn't open file for writing.", "Error", MB_OK | MB_ICONERROR);
}

} // namespace

void exportDocument(HWND owner, const void* region, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        showWriteError(owner);
        return;
    }
    exportOptions.remembered = exportOptions.word;
    ExportRun(file, readRegion(region), exportOptions.word).run();
    // A failed write or close means a file that is not what the export wrote: the user learns it as
    // for a file that cannot be opened.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        showWriteError(owner);
    }
}

} // namespace kelvane
