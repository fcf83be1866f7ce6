/*
 * Resetting the lyric texts brings back size "12" and offset "0" after an edit, and leaves the
 * option word as it was.
 */
#include "ExportOptions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kelvane {
namespace {

TEST(ExportOptions, ResetLyricTextsRestoresTheDefaults) {
    ExportOptions options;
    std::strcpy(options.fontSizeText, "123456789");
    std::strcpy(options.dyText, "-2.5");
    options.word = 0;
    options.resetLyricTexts();
    EXPECT_STREQ(options.fontSizeText, "12");
    EXPECT_STREQ(options.dyText, "0");
    EXPECT_EQ(options.word, 0u);
}

} // namespace
} // namespace kelvane
