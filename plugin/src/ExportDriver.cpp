#include "ExportDriver.h"

#include "EntryWriter.h"
#include "ExportOptions.h"
#include "FramingWriter.h"
#include "HostRecords.h"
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
    RegionWalk(std::FILE* file, const RegionFields& region, std::uint32_t options)
        : output_(file), framing_(output_, options), writer_(output_, options), region_(region),
          options_(options) {}

    void run();

private:
    void exportLayer(int staff, int layer);
    void walkLayer(int staff, int layer);
    void exportMeasure(int staff, int layer, int measure);
    void takeEntry(const void* frame, int staff, int measure, int index);
    void openSequence(std::int32_t keyCode);
    void closeSequence();
    void fillMeasure();

    TextOutput output_;
    FramingWriter framing_;
    EntryWriter writer_;
    const RegionFields region_;
    const std::uint32_t options_;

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
        if (allPendingTaken(pending_) != 0 || (furtherPass_ && takenInPass_ == 0)) {
            freePending(pending_);
            furtherPass_ = false;
            return;
        }
        furtherPass_ = true;
    }
}

void RegionWalk::walkLayer(int staff, int layer) {
    sequenceOpen_ = false;
    offsetNumerator_ = 0;
    offsetDenominator_ = 1;
    takenInPass_ = 0;
    for (int measure = region_.firstMeasure; measure <= region_.lastMeasure; ++measure) {
        exportMeasure(staff, layer, measure);
    }
    closeSequence();
}

void RegionWalk::exportMeasure(int staff, int layer, int measure) {
    startLimit_ = measure == region_.firstMeasure ? region_.startPosition : 0;
    endLimit_ = measure == region_.lastMeasure ? region_.endPosition : endOfMeasure;
    measureMeter(static_cast<std::int16_t>(measure), &meter_.numerator, &meter_.denominator);
    meterChanged_ = meter_ != previousMeter_;
    previousMeter_ = meter_;
    measureHadEntry_ = false;
    output_.releaseHold(beamHold);
    writer_.startMeasure();

    void* frame = loadFrame(region_.frameArgument, staff, measure, layer);
    const int count = frameEntryCount(frame);
    for (int index = 0; index < count; ++index) {
        takeEntry(frame, staff, measure, index);
    }
    if ((options_ & optBeaming) != 0) {
        writer_.endMeasure();
    }
    fillMeasure();
    releaseFrame(frame);
    if (measure != region_.lastMeasure && sequenceOpen_) {
        framing_.writeBarLine(measure);
        runningPosition_ = 0;
    }
    addFraction(meter_.numerator, meter_.denominator, &offsetNumerator_, &offsetDenominator_);
}

void RegionWalk::takeEntry(const void* frame, int staff, int measure, int index) {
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

    const std::int32_t keyCode = keyOfMeasure(staff, measure);
    const bool keyChanged = keyCode != previousKeyCode_;
    previousKeyCode_ = keyCode;
    writer_.setKeyCode(keyCode);

    const bool opensSequence = !sequenceOpen_;
    if (opensSequence) {
        openSequence(keyCode);
    } else if (keyChanged) {
        framing_.writeKey(keyCode);
    }
    if (meterChanged_) {
        framing_.writeMeter(meter_);
        meterChanged_ = false;
    }
    if (opensSequence && offsetNumerator_ != 0) {
        // The sequence begins late: fill the measures of the pass before it.
        framing_.writeStretch(offsetNumerator_, offsetDenominator_);
    }
    measureHadEntry_ = true;

    if (runningPosition_ > elldur && !furtherPass_ &&
        addPending(frame, measureNumber, entryIndex, pending_)) {
        // It begins before the entries written so far have ended: a further pass writes it.
        return;
    }
    if (runningPosition_ < elldur) {
        framing_.writeGap(elldur - runningPosition_);
        runningPosition_ = elldur;
    }
    writer_.writeEntry(entry);
    runningPosition_ += readInt32(entry, FINALE_ENTRY_ACTDUR);
}

void RegionWalk::openSequence(std::int32_t keyCode) {
    sequenceOpen_ = true;
    meterChanged_ = true;
    runningPosition_ = 0;
    framing_.openSequence(keyCode);
}

void RegionWalk::closeSequence() {
    if (!sequenceOpen_) {
        return;
    }
    writer_.closeGraceGroup();
    framing_.closeSequence();
    sequenceOpen_ = false;
}

void RegionWalk::fillMeasure() {
    if (!sequenceOpen_) {
        return;
    }
    if (measureHadEntry_) {
        framing_.completeMeasure(runningPosition_, meter_);
        return;
    }
    // No entry of the pass in this measure: a rest or empty event as long as the measure.
    if (meterChanged_) {
        framing_.writeMeter(meter_);
    }
    framing_.writeStretch(meter_.numerator, meter_.denominator);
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
    RegionWalk(file, readRegion(region), exportOptions.word).run();
    // A failed write or close means a file that is not what the export wrote: the user learns it as
    // for a file that cannot be opened.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        showWriteError(owner);
    }
}

} // namespace kelvane
