// Arbitrary host records -> the kelvane export engine. A small host of this file answers the nine
// host functions from the input: the option word, the region's size and positions, every measure's
// MeasureSpec and key code, and for every staff, measure and layer a frame of raw 146-byte entries;
// note pitches (0-127) and lyric texts come from the input too. Entries lie at the very end of a
// block below 4 GiB, in front of a page that cannot be read, so a read past them stops the run. A
// frame that is not given back, or the wrong region field in HostLoadFrame, is a fault as well.

#include "ExportDriver.h"
#include "ExportOptions.h"
#include "kelvane/FinaleHostApi.h"
#include "kelvane/RecordFields.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Reads the input from the front; past its end every value is 0.
class InputBytes {
public:
    // Holds only a pointer to the data, which has to outlive this object.
    InputBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::uint32_t longWord() { return word() | static_cast<std::uint32_t>(word()) << 16; }
    // Fills all count bytes even when the input has run out, so entries and texts never contain
    // uninitialised memory.
    void copy(unsigned char* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = byte();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

constexpr int layers = 4;
// With at most 3 staves, 4 measures and 4 layers there are 48 frames, so a run has no more than
// 384 entries.
constexpr int mostEntriesPerFrame = 8;
// Written into the region and expected back in every loadFrame call. It differs from the staff
// numbers, 1 to 3, and the measure numbers, 1 to 4, so passing one of those by mistake is noticed.
constexpr std::int16_t regionArgument = 7;

// What the host knows about one measure. When hasMeter is false the lookup of the measure's spec
// is refused, although the meter fields were still read from the input.
struct MeasureRecords {
    bool hasMeter = false;
    kelvane::MeasureSpecFields meter;
    std::int16_t keyCode = 0;
};

// The records of one run; the host functions answer from the one that exists.
class FakeHost {
public:
    // Consumes the input in a fixed order: staff count, measure count, the measures, all frame
    // counts, then the entry bytes. The counts come before any entry because the block is sized
    // from their total. Changing the order changes what saved inputs mean. Once the input has run
    // out, the zeros give one staff and one measure without a meter or entries.
    explicit FakeHost(InputBytes& input) : input_(input) {
        staffCount_ = 1 + input.byte() % 3;
        measureCount_ = 1 + input.byte() % 4;
        for (int measure = 0; measure < measureCount_; ++measure) {
            MeasureRecords records;
            records.hasMeter = input.byte() % 4 != 0;
            records.meter.beats = static_cast<std::int16_t>(input.word());
            records.meter.beatLength = static_cast<std::int16_t>(input.word());
            records.keyCode = static_cast<std::int16_t>(input.word());
            measures_.push_back(records);
        }
        std::vector<int> counts;
        int entries = 0;
        for (int frame = 0; frame < staffCount_ * measureCount_ * layers; ++frame) {
            counts.push_back(input.byte() % (mostEntriesPerFrame + 1));
            entries += counts.back();
        }
        mapBlock(static_cast<std::size_t>(entries) * FINALE_ENTRY_SIZE);
        // Entries of successive frames lie back to back from here, and the last one ends where the
        // unreadable page begins. An empty frame points to the place where the next entry would
        // go.
        unsigned char* next = entries_;
        for (std::size_t frame = 0; frame < counts.size(); ++frame) {
            unsigned char* record = block_ + frame * FINALE_FRAME_SIZE;
            // The frame record stores a 32-bit address, and the cast loses nothing because the
            // block lies below 4 GiB.
            kelvane::writeFrame(record, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(next)),
                                static_cast<std::int16_t>(counts[frame]));
            for (int entry = 0; entry < counts[frame]; ++entry, next += FINALE_ENTRY_SIZE)
                input.copy(next, FINALE_ENTRY_SIZE);
        }
    }

    ~FakeHost() {
        // mapped_ includes the unreadable page, so the whole mapping goes at once.
        if (block_ != nullptr)
            munmap(block_, mapped_);
    }
    // A copy would unmap the same block a second time.
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    bool usable() const { return block_ != nullptr; }

    // The region always spans every staff and measure of this host; only its start and end
    // positions vary. An even byte chooses the widest bound, an odd one takes any 32-bit value,
    // including negative ones. Each call consumes input, so the moment of the call is part of the
    // input layout.
    std::vector<unsigned char> region() {
        kelvane::RegionFields fields;
        fields.frameArgument = regionArgument;
        fields.firstStaff = 1;
        fields.firstMeasure = 1;
        fields.startPosition = static_cast<std::int32_t>(input_.byte() % 2 == 0 ? 0 : input_.longWord());
        fields.lastStaff = static_cast<std::int16_t>(staffCount_);
        fields.lastMeasure = static_cast<std::int16_t>(measureCount_);
        fields.endPosition =
            static_cast<std::int32_t>(input_.byte() % 2 == 0 ? 0x7FFFFFFFu : input_.longWord());
        std::vector<unsigned char> record(FINALE_REGION_SIZE);
        kelvane::writeRegion(record.data(), fields);
        return record;
    }

    void* loadFrame(int argument, int staff, int measure, int layer) {
        if (argument != regionArgument)
            std::abort();
        // Counted before the range check, so a load that returns null has to be released as well.
        ++framesOnLoan_;
        if (staff < 1 || staff > staffCount_ || measure < 1 || measure > measureCount_ || layer < 0 ||
            layer >= layers)
            return nullptr;
        // Follows the order in which the constructor filled the frames. With 4 measures, staff 2,
        // measure 3 and layer 1 give (1 * 4 + 2) * 4 + 1 = frame 25.
        return block_ + (((staff - 1) * measureCount_ + measure - 1) * layers + layer) * FINALE_FRAME_SIZE;
    }

    // Only the number of releases is tracked, not which frame comes back. One release too many
    // aborts at once, and one too few is found after the export.
    void releaseFrame() {
        if (--framesOnLoan_ < 0)
            std::abort();
    }

    int framesOnLoan() const { return framesOnLoan_; }

    std::int16_t keyOfMeasure(int measure) const {
        return measure < 1 || measure > measureCount_ ? 0 : measures_[measure - 1].keyCode;
    }

    // Every call takes a fresh byte, so asking twice about the same note can give two different
    // pitches.
    std::int16_t notePitch() { return static_cast<std::int16_t>(input_.byte() & 0x7F); }

    // Measure specs come from the stored records and stay the same for a run. Any other tag is
    // answered as a lyric assignment, with a new byte deciding on each call whether there is one.
    bool loadRecord(std::uint32_t tag, const unsigned char* key, unsigned char* buffer, std::int32_t* size) {
        if (tag == FINALE_TAG_MEASURE_SPEC) {
            const int measure = kelvane::readMeasureSpecKey(key);
            if (measure < 1 || measure > measureCount_ || !measures_[measure - 1].hasMeter)
                return false;
            return fill(buffer, size, FINALE_MEASURE_SPEC_SIZE, [&](unsigned char* record) {
                kelvane::writeMeasureSpec(record, measures_[measure - 1].meter);
            });
        }
        if (input_.byte() % 2 == 0)
            return false;
        return fill(buffer, size, FINALE_LYRIC_ASSIGNMENT_SIZE, [&](unsigned char* record) {
            const auto textId1 = static_cast<std::int16_t>(input_.word());
            const auto textId2 = static_cast<std::int16_t>(input_.word());
            kelvane::writeLyricAssignment(record, {textId1, textId2});
        });
    }

    // As the host does: at most capacity - 1 characters and a NUL.
    void loadText(char* buffer, std::int32_t capacity) {
        // With capacity 20 and a length byte of 200, 19 characters are copied and the NUL goes to
        // index 19. The capacity has to be at least 1. The copied bytes may contain NULs
        // themselves, which end the text early.
        const int length = std::min<int>(input_.byte(), capacity - 1);
        input_.copy(reinterpret_cast<unsigned char*>(buffer), static_cast<std::size_t>(length));
        buffer[length] = '\0';
    }

private:
    template <typename Fill>
    bool fill(unsigned char* buffer, std::int32_t* size, std::int32_t needed, Fill write) {
        // A buffer that is too small is left untouched and the caller learns the needed size, so
        // it can try again with a larger one.
        if (*size < needed) {
            *size = needed;
            return false;
        }
        // The record is built in a zeroed block of its own, so exactly the needed number of bytes
        // reaches the caller's buffer and bytes the writer does not set are 0.
        std::vector<unsigned char> record(static_cast<std::size_t>(needed));
        write(record.data());
        std::memcpy(buffer, record.data(), record.size());
        *size = needed;
        return true;
    }

    // The frames at the start of a block below 4 GiB, the entries at its end, followed by a page
    // that cannot be read.
    void mapBlock(std::size_t entryBytes) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t frameBytes =
            static_cast<std::size_t>(staffCount_ * measureCount_ * layers) * FINALE_FRAME_SIZE;
        // Rounds up to whole pages, because protection applies to pages. With 4096-byte pages,
        // 5000 bytes give used = 8192 and mapped_ = 12288.
        const std::size_t used = (frameBytes + entryBytes + page - 1) / page * page;
        mapped_ = used + page;
        void* block =
            mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (block == MAP_FAILED)
            return;
        block_ = static_cast<unsigned char*>(block);
        mprotect(block_ + used, page, PROT_NONE);
        // Any slack from the rounding falls between the frames and the entries. With used = 8192
        // and two entries of 146 bytes, the entries start at 7900 and end at 8192.
        entries_ = block_ + used - entryBytes;
    }

    // Kept by reference because region, notePitch, loadRecord and loadText go on reading after
    // construction; the input has to outlive the host.
    InputBytes& input_;
    int staffCount_ = 0;
    int measureCount_ = 0;
    std::vector<MeasureRecords> measures_;
    unsigned char* block_ = nullptr;
    unsigned char* entries_ = nullptr;
    std::size_t mapped_ = 0;
    int framesOnLoan_ = 0;
};

// The host functions have no parameter for an object, so they find the current one here. It is set
// only while the export runs.
FakeHost* host = nullptr;

// Every host function that answers from the records calls this first, so a call outside an export
// or with another interface version stops the run.
void checkVersion(std::uint32_t version) {
    if (host == nullptr || version != FINALE_INTERFACE_VERSION)
        std::abort();
}

} // namespace

extern "C" {

void HostRunDialog(std::int16_t, FinaleDialogProc, HWND, std::int32_t, std::int32_t, std::uint32_t) {
    // The export is expected to run without dialogs, so reaching one counts as a fault.
    std::abort();
}

void HostEndDialog(HWND, std::uint32_t) {
    std::abort();
}

void* HostLoadFrame(std::int16_t argument, std::int16_t staff, std::int16_t measure, std::int16_t layer,
                    std::int32_t, std::uint32_t version) {
    checkVersion(version);
    return host->loadFrame(argument, staff, measure, layer);
}

void HostReleaseFrame(void*, std::uint32_t version) {
    checkVersion(version);
    host->releaseFrame();
}

std::int32_t HostStaffContext(std::int16_t staff, std::int32_t, std::uint32_t version) {
    checkVersion(version);
    // The staff number serves as its own context, and no input is consumed.
    return staff;
}

std::int16_t HostKeyOfMeasure(std::int16_t measure, std::int32_t, std::int32_t, std::int32_t,
                              std::uint32_t version) {
    checkVersion(version);
    return host->keyOfMeasure(measure);
}

std::int16_t HostNotePitch(const void*, std::int16_t, std::uint32_t version) {
    checkVersion(version);
    return host->notePitch();
}

std::int16_t HostLoadRecord(std::uint32_t tag, const void* key, void* buffer, std::int32_t* size,
                            std::uint32_t version) {
    checkVersion(version);
    return host->loadRecord(tag, static_cast<const unsigned char*>(key), static_cast<unsigned char*>(buffer),
                            size)
               ? 1
               : 0;
}

void HostLoadText(std::uint32_t, std::int16_t, std::int16_t, char* buffer, std::int32_t capacity,
                  std::int32_t*, std::int32_t, std::int32_t, std::int32_t, std::uint32_t version) {
    checkVersion(version);
    host->loadText(buffer, capacity);
}

int MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) {
    // Answers at once, so a message from the engine does not hold up the run.
    return IDOK;
}

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputBytes input(data, size);
    // The accepted flag is always set, and bits 1 to 6 of the first input byte select the other
    // options.
    const std::uint32_t options = kelvane::optAccepted | (input.byte() & 0x7E);
    FakeHost fake(input);
    if (!fake.usable())
        return 0;
    const std::vector<unsigned char> region = fake.region();
    host = &fake;
    // The options are global, so they are set anew for each input and nothing carries over from
    // the run before.
    kelvane::exportOptions.word = options;
    // Writing to /dev/null discards the result; the run is judged by faults alone, not by the
    // output.
    kelvane::exportDocument(nullptr, region.data(), "/dev/null");
    host = nullptr;
    // Each load has to be matched by a release by the time the export returns.
    if (fake.framesOnLoan() != 0)
        std::abort();
    return 0;
}

} // extern "C"
