// Arbitrary host records -> the kelvane export engine. The host double of the plug-in's tests answers
// the nine host functions from the input: the option word, the region's size and positions, every
// measure's MeasureSpec and key code, and for every staff, measure and layer a frame of raw 146-byte
// entries; note pitches (0-127) and lyric texts come from the input too. The double puts a page that
// cannot be read behind each frame's entries, so a read past them stops the run. A frame that is not
// given back, the wrong region field in HostLoadFrame or any other breach of the interface the double
// finds is a fault as well.

#include "ExportDriver.h"
#include "ExportOptions.h"
#include "HostDouble.h"
#include "kelvane/FinaleHostApi.h"
#include "kelvane/RecordFields.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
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
    std::vector<unsigned char> bytes(std::size_t count) {
        std::vector<unsigned char> out(count);
        for (unsigned char& b : out)
            b = byte();
        return out;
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

// The score of one run: staves and measures, each measure's MeasureSpec (when it has one) and key code
// on every staff, and the frames with their raw entries.
struct ScoreSize {
    int staves;
    int measures;
};

ScoreSize scriptScore(InputBytes& input, kelvane::test::HostDouble& host) {
    const ScoreSize size{1 + input.byte() % 3, 1 + input.byte() % 4};
    for (int measure = 1; measure <= size.measures; ++measure) {
        const bool hasMeter = input.byte() % 4 != 0;
        const auto beats = static_cast<std::int16_t>(input.word());
        const auto beatLength = static_cast<std::int16_t>(input.word());
        const auto keyCode = static_cast<std::int16_t>(input.word());
        if (hasMeter)
            host.setMeasureSpec(measure, beats, beatLength);
        for (int staff = 1; staff <= size.staves; ++staff)
            host.setKey(staff, measure, keyCode);
    }
    std::vector<int> counts;
    for (int frame = 0; frame < size.staves * size.measures * layers; ++frame)
        counts.push_back(input.byte() % (mostEntriesPerFrame + 1));
    std::size_t frame = 0;
    for (int staff = 1; staff <= size.staves; ++staff)
        for (int measure = 1; measure <= size.measures; ++measure)
            for (int layer = 0; layer < layers; ++layer, ++frame)
                host.addRawFrame(staff, measure, layer,
                                 input.bytes(static_cast<std::size_t>(counts[frame]) * FINALE_ENTRY_SIZE));
    return size;
}

std::vector<unsigned char> regionOf(InputBytes& input, const ScoreSize& size) {
    kelvane::RegionFields fields;
    fields.frameArgument = regionArgument;
    fields.firstStaff = 1;
    fields.firstMeasure = 1;
    fields.startPosition = static_cast<std::int32_t>(input.byte() % 2 == 0 ? 0 : input.longWord());
    fields.lastStaff = static_cast<std::int16_t>(size.staves);
    fields.lastMeasure = static_cast<std::int16_t>(size.measures);
    fields.endPosition = static_cast<std::int32_t>(input.byte() % 2 == 0 ? 0x7FFFFFFFu : input.longWord());
    std::vector<unsigned char> record(FINALE_REGION_SIZE);
    kelvane::writeRegion(record.data(), fields);
    return record;
}

// The answers the export asks for while it runs, read from the input in the order it asks.
void scriptAnswers(InputBytes& input, kelvane::test::HostDouble& host) {
    host.regionArgument = regionArgument;
    host.pitchOfRawNote = [&input] { return static_cast<std::int16_t>(input.byte() & 0x7F); };
    host.lyricAssignment = [&input](std::uint32_t,
                                    std::int32_t) -> std::optional<kelvane::LyricAssignmentFields> {
        if (input.byte() % 2 == 0)
            return std::nullopt;
        const auto textId1 = static_cast<std::int16_t>(input.word());
        const auto textId2 = static_cast<std::int16_t>(input.word());
        return kelvane::LyricAssignmentFields{textId1, textId2};
    };
    host.lyricText = [&input](std::int16_t) {
        const std::vector<unsigned char> text = input.bytes(input.byte());
        return std::string(text.begin(), text.end());
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputBytes input(data, size);
    const std::uint32_t options = kelvane::optAccepted | (input.byte() & 0x7E);
    kelvane::test::HostDouble host;
    const ScoreSize score = scriptScore(input, host);
    const std::vector<unsigned char> region = regionOf(input, score);
    scriptAnswers(input, host);
    kelvane::exportOptions.word = options;
    kelvane::exportDocument(nullptr, region.data(), "/dev/null");
    if (!host.protocolErrors().empty() || host.framesOnLoan() != 0)
        std::abort();
    return 0;
}
