#include "testsupport/CapturedFile.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {
namespace {

TEST(CapturedFile, CollectsEveryByteWrittenAndGoesOnCollecting) {
    CapturedFile file;
    EXPECT_EQ(file.contents(), "");
    std::fputs("first\r\n", file.get());
    std::fputc('\0', file.get());
    EXPECT_EQ(file.contents(), std::string("first\r\n\0", 8));
    std::fprintf(file.get(), "%i", 42);
    EXPECT_EQ(file.contents(), std::string("first\r\n\0"
                                           "42",
                                           10));
}

} // namespace
} // namespace testsupport
