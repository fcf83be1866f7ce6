/*
 * Checks how entries put aside with addPending are later claimed with takePending, and how the
 * list behaves when it is empty, holds duplicates or cannot get memory. The fixture loads frames
 * from a ScriptedHost; tests then name an entry by frame, measure number and zero-based index. An
 * entry is taken only if both its measure number and its entry number fit an untaken node. After
 * each test TearDown frees the list and requires livePendingEntries() to be back at zero.
 */
#include "PendingEntries.h"

#include "AllocationFailures.h"
#include "EntryBuilders.h"
#include "ScriptedHost.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

using namespace test;

class PendingEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.addFrame(1, 1, 0, {note(100, 0, half, pitch('c')), note(101, 0, quarter, pitch('e'))});
        host.addFrame(1, 2, 0, {note(200, 0, half, pitch('c')), note(201, 0, quarter, pitch('e'))});
        // The same staff, measure and layer handed out again with other entries.
        host.addFrame(1, 3, 0, {note(300, 0, half, pitch('c')), note(301, 0, quarter, pitch('e'))});
        host.addFrame(1, 3, 0, {note(300, 0, half, pitch('c')), note(399, 0, quarter, pitch('e'))});
        measure1 = HostLoadFrame(0, 1, 1, 0, 1, FINALE_INTERFACE_VERSION);
        measure2 = HostLoadFrame(0, 1, 2, 0, 1, FINALE_INTERFACE_VERSION);
        measure3 = HostLoadFrame(0, 1, 3, 0, 1, FINALE_INTERFACE_VERSION);
        // Loads of one place are answered in the order of the addFrame calls, so this second load
        // gets entry 399 at index 1 where measure3 has 301.
        measure3Again = HostLoadFrame(0, 1, 3, 0, 1, FINALE_INTERFACE_VERSION);
    }

    // Also runs after tests that have freed the list themselves, so freePending must accept an
    // empty list. The host is a member and still alive here to take the frames back.
    void TearDown() override {
        freePending(list);
        EXPECT_FALSE(list);
        EXPECT_EQ(livePendingEntries(), 0) << "nodes leaked";
        for (void* frame : {measure1, measure2, measure3, measure3Again}) {
            HostReleaseFrame(frame, FINALE_INTERFACE_VERSION);
        }
    }

    ScriptedHost host;
    PendingList list;
    void* measure1 = nullptr;
    void* measure2 = nullptr;
    void* measure3 = nullptr;
    void* measure3Again = nullptr;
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

TEST_F(PendingEntriesTest, MeasureNumberMustMatchToo) {
    ASSERT_TRUE(addPending(measure1, 1, 1, list));
    // Frame and index still lead to entry 101; only the 5 differs from the measure number stored
    // in the node.
    EXPECT_EQ(takePending(measure1, 5, 1, list), 0);
}

TEST_F(PendingEntriesTest, OtherEntryAtTheSamePlaceIsNotTaken) {
    ASSERT_TRUE(addPending(measure3, 3, 1, list));
    EXPECT_EQ(takePending(measure3Again, 3, 1, list), 0) << "entry 399 was never put aside";
    EXPECT_EQ(takePending(measure3, 3, 1, list), 1);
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
        AllocationFailures failures(0, 1);
        EXPECT_FALSE(addPending(measure2, 2, 1, list));
        // Ties the false result to a refused allocation rather than to some other reason.
        EXPECT_EQ(failures.refused(), 1);
    }
    EXPECT_EQ(livePendingEntries(), 1);
    EXPECT_EQ(list->measure, 1);
    EXPECT_EQ(list->next, nullptr);
}

} // namespace
} // namespace kelvane
