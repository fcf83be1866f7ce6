#include "HostRecords.h"

#include "EntryBuilders.h"
#include "HostDouble.h"
#include "kelvane/FinaleHostApi.h"

#include "testsupport/AnnotatedBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvane {
namespace {

using namespace test;
using testsupport::annotatedBytes;

TEST(HostRecords, FrameCountOfZeroOrLessMeansNoEntries) {
    EXPECT_EQ(frameEntryCount(nullptr), 0);
    for (const int count : {0, -1, -32768, 1, 32767}) {
        std::vector<unsigned char> frame(FINALE_FRAME_SIZE, 0xEE);
        // Only the count field is set; the 0xEE filler must not affect the result.
        writeInt16(frame.data(), FINALE_FRAME_COUNT, static_cast<std::int16_t>(count));
        EXPECT_EQ(frameEntryCount(frame.data()), count > 0 ? count : 0) << "count " << count;
    }
}

TEST(HostRecords, FrameEntriesFollowOneAnotherFromTheWidenedAddress) {
    HostDouble host;
    host.addFrame(3, 4, 1, {note(11, 0, quarter, pitch('c')), note(12, 1024, quarter, pitch('d'))});
    void* frame = HostLoadFrame(0, 3, 4, 1, 1, FINALE_INTERFACE_VERSION);
    ASSERT_EQ(frameEntryCount(frame), 2);
    EXPECT_EQ(frameEntry(frame, 1) - frameEntry(frame, 0), FINALE_ENTRY_SIZE);
    EXPECT_EQ(readInt32(frameEntry(frame, 0), FINALE_ENTRY_NUMBER), 11);
    EXPECT_EQ(readInt32(frameEntry(frame, 1), FINALE_ENTRY_NUMBER), 12);
    HostReleaseFrame(frame, FINALE_INTERFACE_VERSION);
}

} // namespace
} // namespace kelvane
