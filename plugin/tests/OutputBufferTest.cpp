#include "OutputBuffer.h"

#include "CaseName.h"

#include "testsupport/AllocationFailures.h"
#include "testsupport/CapturedFile.h"
#include "testsupport/TemporaryFolder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace kelvane {
namespace {

using testsupport::AllocationFailures;
using testsupport::AllocationForm;
using testsupport::CapturedFile;

class OutputBufferTest : public ::testing::Test {
protected:
    void write(const char* text) { buffer.writeText(file.get(), text, std::strlen(text)); }
    void insert(std::int32_t id, const char* text) { buffer.insertAtHold(id, text, std::strlen(text)); }
    void release(std::int32_t id) { buffer.releaseHold(file.get(), id); }

    void TearDown() override {
        // Releases whatever holds a test left, so that the two checks below measure leaks and not
        // unfinished work.
        release(-1);
        EXPECT_EQ(buffer.activeHolds(), 0);
        // The count is shared by all buffers and leaves out the head, which is part of the buffer
        // object.
        EXPECT_EQ(OutputBuffer::liveChunks(), 0) << "chunks leaked";
    }

    CapturedFile file;
    OutputBuffer buffer;
};

TEST_F(OutputBufferTest, BeamGroupWalkThrough) {
    write("c1/4 ");
    EXPECT_EQ(file.contents(), "c1/4 ") << "without a hold, text goes straight to the file";

    buffer.placeHold(1);
    EXPECT_EQ(buffer.activeHolds(), 1);
    EXPECT_EQ(OutputBuffer::liveChunks(), 0) << "the empty head itself becomes the marker";

    write("d1/8 ");
    EXPECT_EQ(OutputBuffer::liveChunks(), 0) << "the first text after the hold lands in the marker";
    write("e1/8 ");
    EXPECT_EQ(OutputBuffer::liveChunks(), 1);
    EXPECT_EQ(file.contents(), "c1/4 ");

    insert(1, "\\beam(");
    EXPECT_EQ(OutputBuffer::liveChunks(), 2) << "head '\\beam(', then 'd1/8 ' (hold 1), then 'e1/8 '";
    EXPECT_EQ(file.contents(), "c1/4 ");

    release(1);
    EXPECT_EQ(buffer.activeHolds(), 0);
    EXPECT_EQ(OutputBuffer::liveChunks(), 0);
    write(") ");
    EXPECT_EQ(file.contents(), "c1/4 \\beam(d1/8 e1/8 ) ");
}

TEST_F(OutputBufferTest, OneNoteGroupIsReleasedWithoutInsertion) {
    write("c1/4 ");
    buffer.placeHold(1);
    write("d1/8 ");
    release(1);
    write("e1/4 ");
    EXPECT_EQ(file.contents(), "c1/4 d1/8 e1/4 ");
}

TEST_F(OutputBufferTest, WithoutHoldEveryTextIsWrittenAtOnce) {
    for (const char* text : {"a ", "b ", "", "c "}) {
        write(text);
        EXPECT_EQ(OutputBuffer::liveChunks(), 0);
    }
    EXPECT_EQ(file.contents(), "a b c ");
}

TEST_F(OutputBufferTest, TwoHoldsWithoutTextGiveTwoMarkers) {
    buffer.placeHold(1);
    buffer.placeHold(2);
    EXPECT_EQ(buffer.activeHolds(), 2);
    EXPECT_EQ(OutputBuffer::liveChunks(), 1) << "the head and one more marker link";
    write("x ");
    // Filling the later hold first must not disturb the earlier one.
    insert(2, "B ");
    insert(1, "A ");
    // The chain is now "A ", hold 1 without text, "B ", then hold 2 with "x ". Removing hold 2
    // writes only what stands before hold 1.
    release(2);
    EXPECT_EQ(file.contents(), "A ") << "the flush stops at hold 1, which moved behind 'A '";
    release(1);
    EXPECT_EQ(file.contents(), "A B x ");
}

TEST_F(OutputBufferTest, HoldAfterTextGetsAMarkerLinkOfItsOwn) {
    buffer.placeHold(1);
    write("a ");
    buffer.placeHold(2);
    EXPECT_EQ(OutputBuffer::liveChunks(), 1);
    write("b ");
    EXPECT_EQ(OutputBuffer::liveChunks(), 1) << "'b ' lands in the new marker";
    // The text goes between "a " and the marker that carries "b ", so releasing hold 1 lets both
    // "a " and "X " out.
    insert(2, "X ");
    release(1);
    EXPECT_EQ(file.contents(), "a X ") << "the flush stops at marker 2, which moved behind the inserted text";
    release(2);
    EXPECT_EQ(file.contents(), "a X b ");
}

TEST_F(OutputBufferTest, InsertAtHoldWithUnplacedNumberChangesNothing) {
    buffer.placeHold(1);
    write("a ");
    // No marker has number 2, so the text is dropped without being queued or written.
    insert(2, "X ");
    EXPECT_EQ(OutputBuffer::liveChunks(), 0);
    release(1);
    EXPECT_EQ(file.contents(), "a ");
}

TEST_F(OutputBufferTest, ReleaseOfUnplacedNumberFlushesUpToTheFirstMarker) {
    buffer.placeHold(1);
    write("a ");
    buffer.placeHold(2);
    write("b ");
    insert(1, "X ");
    // No marker has number 5 and both holds stay, but "X " stands before the first marker and is
    // no longer held back by anything.
    release(5);
    EXPECT_EQ(file.contents(), "X ");
    EXPECT_EQ(buffer.activeHolds(), 2);
    release(1);
    EXPECT_EQ(file.contents(), "X a ");
    release(2);
    EXPECT_EQ(file.contents(), "X a b ");
}

TEST_F(OutputBufferTest, ReleasingAllHoldsEmptiesTheBuffer) {
    buffer.placeHold(1);
    write("a ");
    buffer.placeHold(1);
    buffer.placeHold(3);
    write("b ");
    // The value -1 releases all holds at once, including both that share number 1.
    release(-1);
    EXPECT_EQ(buffer.activeHolds(), 0);
    EXPECT_EQ(OutputBuffer::liveChunks(), 0);
    EXPECT_EQ(file.contents(), "a b ");
    write("c ");
    EXPECT_EQ(file.contents(), "a b c ");
}

TEST_F(OutputBufferTest, EmptyTextMakesAChunkThatWritesNothing) {
    buffer.placeHold(1);
    write("a ");
    // The marker already has its text, so even an empty one takes a chunk of its own.
    write("");
    EXPECT_EQ(OutputBuffer::liveChunks(), 1);
    write("b ");
    EXPECT_EQ(OutputBuffer::liveChunks(), 2);
    release(1);
    EXPECT_EQ(file.contents(), "a b ");
}

TEST_F(OutputBufferTest, RepeatedHoldNumberFindsTheFirstFromTheHead) {
    buffer.placeHold(1);
    write("a ");
    buffer.placeHold(1);
    write("b ");
    // The search starts at the head, so "X " lands before "a ". The release then removes that
    // first marker only, and the second one still holds "b ".
    insert(1, "X ");
    release(1);
    EXPECT_EQ(file.contents(), "X a ");
    EXPECT_EQ(buffer.activeHolds(), 1);
    release(1);
    EXPECT_EQ(file.contents(), "X a b ");
}

TEST_F(OutputBufferTest, HoldsComeAndGoBehindAHoldThatKeepsEverything) {
    buffer.placeHold(2);
    write("[ ");
    for (const char* group : {"a ", "b ", "c "}) {
        release(1);
        buffer.placeHold(1);
        write(group);
        write(group);
        insert(1, "(");
        release(1);
        write(") ");
    }
    EXPECT_EQ(file.contents(), "") << "everything stays behind hold 2";
    EXPECT_EQ(buffer.activeHolds(), 1);
    insert(2, "up ");
    release(2);
    EXPECT_EQ(file.contents(), "up [ (a a ) (b b ) (c c ) ");
}

TEST_F(OutputBufferTest, NegativeHoldNumberIsStoredAsZero) {
    // Since -1 asks releaseHold for all holds, a negative number could not name a single one; -4
    // is therefore kept, and found again, as 0.
    buffer.placeHold(-4);
    write("a ");
    insert(0, "X ");
    release(0);
    EXPECT_EQ(file.contents(), "X a ");
}

TEST_F(OutputBufferTest, InsertedTextIsACopy) {
    buffer.placeHold(1);
    write("a ");
    char text[] = "X ";
    insert(1, text);
    // Changing the array after the call must not change the output, so callers may reuse their
    // text at once.
    text[0] = 'Y';
    char held[] = "b ";
    write(held);
    held[0] = 'Z';
    release(1);
    EXPECT_EQ(file.contents(), "X a b ");
}

TEST_F(OutputBufferTest, LongChainIsFreedWithoutDeepRecursion) {
    {
        OutputBuffer local;
        local.placeHold(1);
        for (int i = 0; i < 200000; ++i) {
            local.writeText(file.get(), "x", 1);
        }
        // One less than the number of writes, because the first "x" lands in the marker.
        EXPECT_EQ(OutputBuffer::liveChunks(), 199999);
    }
    EXPECT_EQ(OutputBuffer::liveChunks(), 0);
    EXPECT_EQ(file.contents(), "") << "destroying a buffer writes nothing";
}

// Once a write to the file has failed, nothing more goes to it, neither straight nor from the chain.
TEST(OutputBufferErrors, NothingIsWrittenAfterTheFileFailed) {
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("out.gmn");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
        OutputBuffer buffer;
        buffer.writeText(file, "a ", 2);
        // Reading a stream open for writing only sets its error indicator, as a failed write does.
        EXPECT_EQ(std::fgetc(file), EOF);
        ASSERT_NE(std::ferror(file), 0);
        buffer.writeText(file, "b ", 2);
        buffer.placeHold(1);
        buffer.writeText(file, "c ", 2);
        buffer.releaseHold(file, -1);
    }
    std::fclose(file);
    EXPECT_EQ(testsupport::readFile(path), "a ");
    EXPECT_EQ(OutputBuffer::liveChunks(), 0);
}

TEST(OutputBufferStatic, PluginBufferStartsEmpty) {
    EXPECT_EQ(outputBuffer.activeHolds(), 0);
    EXPECT_EQ(OutputBuffer::liveChunks(), 0);
}

// Memory that cannot be had: nothing written or appended before is lost or reordered.
struct MemoryFailureCase {
    const char* name;
    // An append allocates the text copy first and the link second: 0 makes the copy fail, 1 lets
    // the copy succeed and refuses the link.
    int succeeding; // nothrow allocations that succeed before the failure
};

void PrintTo(const MemoryFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class OutputBufferMemoryTest : public OutputBufferTest,
                               public ::testing::WithParamInterface<MemoryFailureCase> {};

TEST_P(OutputBufferMemoryTest, AppendThatCannotAllocateWritesEverythingInOrder) {
    buffer.placeHold(1);
    write("a ");
    write("b ");
    {
        AllocationFailures failures(AllocationForm::nothrow, GetParam().succeeding, 1);
        write("c ");
        EXPECT_EQ(failures.refused(), 1);
    }
    EXPECT_EQ(file.contents(), "a b c ") << "the held text first, then the new text";
    EXPECT_EQ(buffer.activeHolds(), 0) << "the buffer no longer holds";
    EXPECT_EQ(OutputBuffer::liveChunks(), 0);
    insert(1, "\\beam(");
    write("d ");
    EXPECT_EQ(file.contents(), "a b c d ");
}

INSTANTIATE_TEST_SUITE_P(Failures, OutputBufferMemoryTest,
                         ::testing::Values(MemoryFailureCase{"TextCopy", 0}, MemoryFailureCase{"Link", 1}),
                         test::CaseName());

TEST_F(OutputBufferTest, HoldThatCannotAllocateIsNotPlaced) {
    buffer.placeHold(1);
    write("a ");
    {
        AllocationFailures failures(AllocationForm::nothrow, 0, 1);
        buffer.placeHold(2);
        EXPECT_EQ(failures.refused(), 1);
    }
    EXPECT_EQ(buffer.activeHolds(), 1);
    write("b ");
    insert(2, "X ");
    release(1);
    EXPECT_EQ(file.contents(), "a b ");
}

TEST_F(OutputBufferTest, InsertionThatCannotAllocateLeavesTheChainAlone) {
    buffer.placeHold(1);
    write("a ");
    write("b ");
    for (int succeeding : {0, 1}) {
        AllocationFailures failures(AllocationForm::nothrow, succeeding, 1);
        insert(1, "X ");
        EXPECT_EQ(failures.refused(), 1);
    }
    EXPECT_EQ(buffer.activeHolds(), 1);
    EXPECT_EQ(file.contents(), "");
    release(1);
    EXPECT_EQ(file.contents(), "a b ");
}

} // namespace
} // namespace kelvane
