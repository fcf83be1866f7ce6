#include "PendingEntries.h"

#include "EntryBuilders.h"
#include "HostDouble.h"

#include "testsupport/AllocationFailures.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

using namespace test;
using testsupport::AllocationFailures;
using testsupport::AllocationForm;

class PendingEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.addFrame(1, 1, 0, {note(100, 0, half, pitch('c')), note(101, 0, quarter, pitch('e'))});
        host.addFrame(1, 2, 0, {note(200, 0, half, pitch('c')), note(201, 0, quarter, pitch('e'))});
        // The same staff, measure and layer handed out again with other entries.
        host.addFrame(1, 3, 0, {note(300, 0, half, pitch('c')), note(301, 0, quarter, pitch('e'))});
        host.addFrame(1, 3, 0, {note(300, 0, half, pitch('c')), note(399, 0, quarter, pitch('e'))});
        host.addFrame(1, 3, 0, {note(301, 0, quarter, pitch('e')), note(300, 0, half, pitch('c'))});
        measure1 = HostLoadFrame(0, 1, 1, 0, 1, FINALE_INTERFACE_VERSION);
        measure2 = HostLoadFrame(0, 1, 2, 0, 1, FINALE_INTERFACE_VERSION);
        measure3 = HostLoadFrame(0, 1, 3, 0, 1, FINALE_INTERFACE_VERSION);
        measure3Again = HostLoadFrame(0, 1, 3, 0, 1, FINALE_INTERFACE_VERSION);
        measure3Reordered = HostLoadFrame(0, 1, 3, 0, 1, FINALE_INTERFACE_VERSION);
    }

    void TearDown() override {
        freePending(list);
        EXPECT_FALSE(list);
        EXPECT_EQ(livePendingEntries(), 0) << "nodes leaked";
        for (void* frame : {measure1, measure2, measure3, measure3Again, measure3Reordered}) {
            HostReleaseFrame(frame, FINALE_INTERFACE_VERSION);
        }
    }

    HostDouble host;
    PendingList list;
    void* measure1 = nullptr;
    void* measure2 = nullptr;
    void* measure3 = nullptr;
    void* measure3Again = nullptr;
    void* measure3Reordered = nullptr;
};

TEST_F(PendingEntriesTest, EmptyListTakesNothingAndCountsAsAllTaken) {
    EXPECT_EQ(takePending(measure1, 1, 1, list), 0);
    EXPECT_EQ(allPendingTaken(list), 1);
}

TEST_F(PendingEntriesTest, EntryIsTakenOnce) {
    ASSERT_TRUE(addPending(measure1, 1, 1, list));
    EXPECT_EQ(list->entryNumber, 101);
    EXPECT_EQ(allPendingTaken(list), 0);
    EXPECT_EQ(takePending(measure1, 1, 1, list), 1);
    EXPECT_EQ(allPendingTaken(list), 1);
    EXPECT_EQ(takePending(measure1, 1, 1, list), 0) << "a taken node is not taken again";
}

TEST_F(PendingEntriesTest, EntryNotPutAsideIsNotTaken) {
    ASSERT_TRUE(addPending(measure1, 1, 1, list));
    // Index 0 is entry 100, while the node holds entry 101 from index 1.
    EXPECT_EQ(takePending(measure1, 1, 0, list), 0);
    EXPECT_EQ(allPendingTaken(list), 0);
}

TEST_F(PendingEntriesTest, SameIndexInTwoMeasuresGivesTwoNodes) {
    ASSERT_TRUE(addPending(measure1, 1, 1, list));
    ASSERT_TRUE(addPending(measure2, 2, 1, list));
    EXPECT_EQ(livePendingEntries(), 2);
    EXPECT_EQ(list->measure, 2) << "new nodes go to the front";
    EXPECT_EQ(list->next->measure, 1);
    EXPECT_EQ(takePending(measure2, 2, 1, list), 1);
    EXPECT_EQ(allPendingTaken(list), 0);
    EXPECT_EQ(takePending(measure1, 1, 1, list), 1);
    EXPECT_EQ(allPendingTaken(list), 1);
}

// Entry 301 is put aside as the entry at index 1 of measure 3. An entry is taken only when all three
// match: each case differs from it in one of them.
TEST_F(PendingEntriesTest, MeasureEntryIndexAndEntryNumberMustAllMatch) {
    struct Case {
        const char* name;
        void* frame;
        std::int16_t measure;
        std::int16_t entryIndex;
    };
    const Case cases[] = {
        {"another measure number", measure3, 5, 1},
        {"the same entry at another index", measure3Reordered, 3, 0},
        {"another entry (399) at the same place", measure3Again, 3, 1},
    };
    ASSERT_TRUE(addPending(measure3, 3, 1, list));
    for (const Case& c : cases) {
        EXPECT_EQ(takePending(c.frame, c.measure, c.entryIndex, list), 0) << c.name;
    }
    EXPECT_EQ(allPendingTaken(list), 0);
    EXPECT_EQ(takePending(measure3, 3, 1, list), 1) << "the entry itself";
}

TEST_F(PendingEntriesTest, EntryPutAsideTwiceIsTakenTwice) {
    ASSERT_TRUE(addPending(measure1, 1, 1, list));
    // Nodes are not merged: the second addition makes a second node, and each successful take uses
    // up one of them.
    ASSERT_TRUE(addPending(measure1, 1, 1, list));
    EXPECT_EQ(takePending(measure1, 1, 1, list), 1);
    EXPECT_EQ(allPendingTaken(list), 0);
    EXPECT_EQ(takePending(measure1, 1, 1, list), 1);
    EXPECT_EQ(takePending(measure1, 1, 1, list), 0);
}

TEST_F(PendingEntriesTest, FreeingEmptiesTheList) {
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(addPending(measure2, 2, 0, list));
    }
    EXPECT_EQ(livePendingEntries(), 100);
    freePending(list);
    EXPECT_FALSE(list);
    EXPECT_EQ(livePendingEntries(), 0);
}

TEST_F(PendingEntriesTest, NodeThatCannotBeAllocatedLeavesTheListAsItWas) {
    ASSERT_TRUE(addPending(measure1, 1, 1, list));
    {
        AllocationFailures failures(AllocationForm::nothrow, 0, 1);
        EXPECT_FALSE(addPending(measure2, 2, 1, list));
        EXPECT_EQ(failures.refused(), 1);
    }
    EXPECT_EQ(livePendingEntries(), 1);
    EXPECT_EQ(list->measure, 1);
    EXPECT_EQ(list->next, nullptr);
}

} // namespace
} // namespace kelvane
