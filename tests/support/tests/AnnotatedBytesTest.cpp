/*
 * Checks the parser for annotated bytes with tables of accepted and refused texts, and the sized
 * overload for its padding and its limit.
 */
#include "testsupport/AnnotatedBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace testsupport {
namespace {

TEST(AnnotatedBytes, ReadsHexPairsCommentsAndOffsets) {
    const struct {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"", {}},
        {"90 3c 50 ; note-on C4", {0x90, 0x3c, 0x50}},
        {"4D 54\n; a whole line of comment 12 34\n  ff\t00", {0x4d, 0x54, 0xff, 0x00}},
        {"01 @4 02", {0x01, 0x00, 0x00, 0x00, 0x02}},
        {"@2 7f ; the first two bytes are zero", {0x00, 0x00, 0x7f}},
        {"01 02 @2 03", {0x01, 0x02, 0x03}},
        {"0a;no blank before the comment", {0x0a}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(annotatedBytes(c.text), c.bytes) << c.text;
}

TEST(AnnotatedBytes, RefusesWhatIsNeitherAByteNorAnOffset) {
    // Words of one or three digits are refused, since a byte takes exactly two; the last text
    // already has three bytes when it goes back to offset 2.
    for (const char* text : {"9", "123", "zz", "0x10", "@", "@x", "@-1", "01 02 03 @2"})
        EXPECT_THROW(annotatedBytes(text), std::invalid_argument) << text;
}

TEST(AnnotatedBytes, PadsToASizeAndRefusesMore) {
    EXPECT_EQ(annotatedBytes("01 02", 4), (Bytes{0x01, 0x02, 0x00, 0x00}));
    EXPECT_EQ(annotatedBytes("01 02", 2), (Bytes{0x01, 0x02}));
    EXPECT_EQ(annotatedBytes("@3", 3), (Bytes{0x00, 0x00, 0x00}));
    EXPECT_THROW(annotatedBytes("01 02 03", 2), std::invalid_argument);
    // The offset alone makes five zero bytes, one more than the size allows.
    EXPECT_THROW(annotatedBytes("@5", 4), std::invalid_argument);
}

} // namespace
} // namespace testsupport
