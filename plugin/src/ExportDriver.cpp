#include "ExportDriver.h"

#include "EntryWriter.h"
#include "ExportOptions.h"
#include "FramingWriter.h"
#include "HostRecords.h"
#include "OutputBuffer.h"
#include "PendingEntries.h"
#include "TextOutput.h"

#include <cstdint>
#include <cstdio>

namespace kelvane {

namespace {

constexpr std::int32_t endOfMeasure = 0x7FFFFFFF;
constexpr std::int32_t allHolds = -1;
constexpr int layersPerStaff = 4;

// One export's walk over the region: staff by staff, layer by layer (with a further pass for the
// entries a layer put aside) and measure by measure. Decides which entries are taken and where the
// framing goes; the framing writer and the entry writer write the text.
class RegionWalk {
public:
    RegionWalk(std::FILE* file, OutputBuffer& buffer, const RegionFields& region,
               const ExportOptions& options)
        : output_(file, buffer), framing_(output_, options.word),
          writer_(output_, options.word, {options.dyText, options.fontSizeText}), region_(region),
          options_(options.word) {}

    void run();

private:
    void exportLayer(int staff, int layer);
    void walkLayer(int staff, int layer);
    void exportMeasure(int staff, int layer, int measure);
    void takeEntry(const void* frame, int staff, int measure, int index);
    void openSequence(std::int32_t keyCode);
    void writeSkippedMeasures(int measure);
    void closeSequence();
    void fillMeasure(int staff, int measure);

    TextOutput output_;
    FramingWriter framing_;
    EntryWriter writer_;
    const RegionFields region_;
    const std::uint32_t options_;

    // State of the whole export.
    std::int32_t previousKeyCode_ = 0; // the key of the previous entry taken
    Meter previousMeter_;              // the meter of the previous measure visited
    bool furtherPass_ = false;         // a layer is walked again for the entries it put aside
    PendingList pending_;

    // State of one layer pass, reset when the pass begins.
    struct LayerPass {
        bool sequenceOpen = false;
        std::int64_t offsetNumerator = 0; // summed length of the measures visited, unreduced
        std::int64_t offsetDenominator = 1;
        int taken = 0;                    // entries that a further pass took
        std::int64_t runningPosition = 0; // position reached in the current measure
        Meter skippedMeter;               // the meter of the measures visited before a sequence opened,
        bool skippedMetersDiffer = false; // unless they have more than one
    };
    LayerPass pass_;

    // State of one measure, set when the measure begins.
    struct MeasureState {
        Meter meter;
        bool meterChanged = false; // also set when a sequence opens; cleared by the meter tag
        bool hadEntry = false;
        std::int32_t startLimit = 0;
        std::int32_t endLimit = endOfMeasure;
    };
    MeasureState measure_;
};

void RegionWalk::run() {
    framing_.openDocument();
    for (int staff = region_.firstStaff; staff <= region_.lastStaff; ++staff) {
        for (int layer = 0; layer < layersPerStaff; ++layer) {
            exportLayer(staff, layer);
        }
        framing_.nextStaff();
    }
    framing_.closeDocument();
    output_.releaseHold(allHolds);
}

void RegionWalk::exportLayer(int staff, int layer) {
    // Entries put aside in one pass are written by a further pass of the same layer. A pass that
    // takes nothing ends the repetition (a host may hand out other frames the second time); what
    // is still untaken then is dropped.
    for (;;) {
        walkLayer(staff, layer);
        if (!pending_) {
            return;
        }
        if (allPendingTaken(pending_) != 0 || (furtherPass_ && pass_.taken == 0)) {
            freePending(pending_);
            furtherPass_ = false;
            return;
        }
        furtherPass_ = true;
    }
}

void RegionWalk::walkLayer(int staff, int layer) {
    pass_ = LayerPass();
    for (int measure = region_.firstMeasure; measure <= region_.lastMeasure; ++measure) {
        exportMeasure(staff, layer, measure);
    }
    closeSequence();
}

void RegionWalk::exportMeasure(int staff, int layer, int measure) {
    measure_ = MeasureState();
    measure_.startLimit = measure == region_.firstMeasure ? region_.startPosition : 0;
    measure_.endLimit = measure == region_.lastMeasure ? region_.endPosition : endOfMeasure;
    measureMeter(static_cast<std::int16_t>(measure), &measure_.meter.numerator, &measure_.meter.denominator);
    measure_.meterChanged = measure_.meter != previousMeter_;
    previousMeter_ = measure_.meter;
    output_.releaseHold(beamHold);
    writer_.startMeasure();

    void* frame = loadFrame(region_.frameArgument, staff, measure, layer);
    const int count = frameEntryCount(frame);
    for (int index = 0; index < count; ++index) {
        takeEntry(frame, staff, measure, index);
    }
    // A grace group ends with its measure: the engine gives what stands inside it no time, so the
    // filler and bar line behind it would shift every later event of the sequence.
    writer_.closeGraceGroup();
    if ((options_ & optBeaming) != 0) {
        writer_.endMeasure();
    }
    fillMeasure(staff, measure);
    releaseFrame(frame);
    if (measure != region_.lastMeasure && pass_.sequenceOpen) {
        framing_.writeBarLine(measure);
        pass_.runningPosition = 0;
    }
    if (!pass_.sequenceOpen) {
        pass_.skippedMetersDiffer =
            pass_.skippedMetersDiffer || (pass_.offsetNumerator != 0 && measure_.meter != pass_.skippedMeter);
        pass_.skippedMeter = measure_.meter;
    }
    addFraction(measure_.meter.numerator, measure_.meter.denominator, &pass_.offsetNumerator,
                &pass_.offsetDenominator);
}

void RegionWalk::takeEntry(const void* frame, int staff, int measure, int index) {
    const unsigned char* entry = frameEntry(frame, index);
    const std::int32_t elldur = readInt32(entry, FINALE_ENTRY_ELLDUR);
    if (elldur < measure_.startLimit || elldur > measure_.endLimit) {
        return;
    }
    const auto measureNumber = static_cast<std::int16_t>(measure);
    const auto entryIndex = static_cast<std::int16_t>(index);
    if (furtherPass_) {
        if (takePending(frame, measureNumber, entryIndex, pending_) == 0) {
            return;
        }
        ++pass_.taken;
    }

    const std::int32_t keyCode = keyOfMeasure(staff, measure);
    const bool keyChanged = keyCode != previousKeyCode_;
    previousKeyCode_ = keyCode;
    writer_.setKeyCode(keyCode);

    const bool opensSequence = !pass_.sequenceOpen;
    if (opensSequence) {
        openSequence(keyCode);
    } else if (keyChanged) {
        framing_.writeKey(keyCode);
    }
    // The sequence begins late: fill the measures of the pass before it. The GUIDO engine draws bar
    // lines by the meter in force, counted from where the meter tag stands, so one filler under this
    // measure's meter does only when the measures before it have that meter too.
    const bool lateStart = opensSequence && pass_.offsetNumerator != 0;
    const bool underOneMeter = !pass_.skippedMetersDiffer && pass_.skippedMeter == measure_.meter;
    if (lateStart && !underOneMeter) {
        writeSkippedMeasures(measure);
    }
    if (measure_.meterChanged) {
        framing_.writeMeter(measure_.meter);
        measure_.meterChanged = false;
    }
    if (lateStart && underOneMeter) {
        framing_.writeStretch(pass_.offsetNumerator, pass_.offsetDenominator);
    }
    measure_.hadEntry = true;

    if (pass_.runningPosition > elldur && !furtherPass_ &&
        addPending(frame, measureNumber, entryIndex, pending_)) {
        // It begins before the entries written so far have ended: a further pass writes it.
        return;
    }
    if (pass_.runningPosition < elldur) {
        // Likewise a gap: it takes time; and a beam drawn over it would reach to where it stands.
        writer_.closeGraceGroup();
        if ((options_ & optBeaming) != 0) {
            writer_.endBeamGroup();
        }
        framing_.writeGap(elldur - pass_.runningPosition);
        pass_.runningPosition = elldur;
    }
    writer_.writeEntry(entry);
    pass_.runningPosition += readInt32(entry, FINALE_ENTRY_ACTDUR);
}

void RegionWalk::openSequence(std::int32_t keyCode) {
    pass_.sequenceOpen = true;
    measure_.meterChanged = true;
    pass_.runningPosition = 0;
    framing_.openSequence(keyCode);
}

// The measures of the pass before this one: each run of one meter as a filler under its meter tag,
// with a bar line behind it.
void RegionWalk::writeSkippedMeasures(int measure) {
    Meter run;
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
    const auto writeRun = [&] {
        framing_.writeMeter(run);
        framing_.writeStretch(numerator, denominator);
        framing_.writeBar();
        numerator = 0;
        denominator = 1;
    };
    for (int skipped = region_.firstMeasure; skipped < measure; ++skipped) {
        Meter meter;
        measureMeter(static_cast<std::int16_t>(skipped), &meter.numerator, &meter.denominator);
        if (numerator != 0 && meter != run) {
            writeRun();
        }
        run = meter;
        addFraction(meter.numerator, meter.denominator, &numerator, &denominator);
    }
    writeRun();
    measure_.meterChanged = measure_.meter != run;
}

void RegionWalk::closeSequence() {
    if (!pass_.sequenceOpen) {
        return;
    }
    writer_.closeGraceGroup();
    framing_.closeSequence();
    pass_.sequenceOpen = false;
}

void RegionWalk::fillMeasure(int staff, int measure) {
    if (!pass_.sequenceOpen) {
        return;
    }
    if (measure_.hadEntry) {
        framing_.completeMeasure(pass_.runningPosition, measure_.meter);
        return;
    }
    // No entry of the pass in this measure: a rest or empty event as long as the measure, under the
    // measure's key. Written only with the next entry, a key change would be drawn again measures
    // after the other voices of the staff changed key, its naturals and all.
    const std::int32_t keyCode = keyOfMeasure(staff, measure);
    if (keyCode != previousKeyCode_) {
        framing_.writeKey(keyCode);
        writer_.setKeyCode(keyCode);
        previousKeyCode_ = keyCode;
    }
    if (measure_.meterChanged) {
        framing_.writeMeter(measure_.meter);
    }
    framing_.writeStretch(measure_.meter.numerator, measure_.meter.denominator);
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
    RegionWalk(file, outputBuffer, readRegion(region), exportOptions).run();
    // A failed write or close means a file that is not what the export wrote: the user learns it as
    // for a file that cannot be opened.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        showWriteError(owner);
    }
}

} // namespace kelvane
