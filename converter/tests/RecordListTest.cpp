#include "RecordList.h"
#include "SubtrackTable.h"
#include "TestSupport.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace vostrel {
namespace {

using namespace test;

// The helpers take the list as an argument, and ids and moveTo move its cursor.
class RecordListTest : public VostrelTest {
protected:
    // Appends a plain record that carries its id as line number and the given start time.
    static Record* add(RecordList& list, int id, int time = 0) {
        // The reference made by new goes to the list on appending. The returned pointer is
        // borrowed and good as long as the list or another holder keeps the record.
        Record* record = new PlainRecord;
        record->setLineNumber(id);
        record->setTime(time);
        list.append(record);
        return record;
    }

    // The ids of the records, walking from the start.
    static std::vector<int> ids(RecordList& list) {
        std::vector<int> result;
        for (list.rewind(); !list.atEnd(); list.next())
            result.push_back(list.current()->lineNumber());
        return result;
    }

    // If no record has the id, the cursor ends up at the end of the list.
    static void moveTo(RecordList& list, int id) {
        for (list.rewind(); !list.atEnd() && list.current()->lineNumber() != id;)
            list.next();
    }

    // Sorts a list of records with these start times (the ids count from 0) and checks the order, the
    // back links and the last node that the sort leaves.
    static void expectStableSortByTime(const std::vector<int>& times) {
        RecordList list;
        std::vector<std::pair<int, int>> expected;
        for (int id = 0; id < static_cast<int>(times.size()); ++id) {
            add(list, id, times[id]);
            expected.emplace_back(times[id], id);
        }
        // Compares the times alone, so that equal times keep their ids in rising order. Comparing
        // whole pairs would give the same result and hide what is required.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int> expectedIds;
        for (const auto& entry : expected)
            expectedIds.push_back(entry.second);
        // The cursor stands somewhere in the middle before the sort.
        moveTo(list, static_cast<int>(times.size()) / 2);
        list.sortByTime();
        EXPECT_EQ(list.current() == nullptr, times.empty()) << "the list is rewound";
        if (!times.empty()) {
            EXPECT_EQ(list.current()->lineNumber(), expectedIds.front()) << "the list is rewound";
        }
        EXPECT_EQ(ids(list), expectedIds) << "size " << times.size();
        // The back links and the last node must follow the new order: removing every other record
        // relies on them, and so does appending.
        list.rewind();
        std::vector<int> kept;
        // Removing already moves the cursor to the next record, so next is called in the other
        // branch only. With five records, positions 0, 2 and 4 go and the second and fourth stay.
        for (int position = 0; !list.atEnd(); ++position) {
            if (position % 2 == 0) {
                list.removeCurrent()->release();
            } else {
                kept.push_back(list.current()->lineNumber());
                list.next();
            }
        }
        // With an odd size the last node itself has just been removed, so appending works only if
        // the list has stepped back to the right one.
        add(list, 1000);
        kept.push_back(1000);
        EXPECT_EQ(ids(list), kept) << "size " << times.size();
    }
};

// Walks by iteration follow the links as removing and sorting left them, may nest, and do not move
// the cursor; a const list hands out const records.
TEST_F(RecordListTest, IterationFollowsTheListAndLeavesTheCursorAlone) {
    // Checked while compiling: the constness of the list must carry over to the records it hands
    // out.
    static_assert(std::is_same_v<decltype(*std::declval<const RecordList&>().begin()), const Record*>);
    static_assert(std::is_same_v<decltype(*std::declval<RecordList&>().begin()), Record*>);
    RecordList list;
    EXPECT_TRUE(list.begin() == list.end());
    // The times fall as the ids rise, 9, 8, 7, 6 for ids 1 to 4, so sorting reverses the list to
    // 4, 3, 2, 1. Removing 2 then leaves 4, 3, 1 with the cursor on 1.
    for (int id = 1; id <= 4; ++id)
        add(list, id, 10 - id);
    list.sortByTime();
    moveTo(list, 2);
    list.removeCurrent()->release();
    std::vector<std::pair<int, int>> pairs;
    // The inner walk starts afresh for each outer record; if the two shared a position, the outer
    // one would end after its first record.
    for (Record* outer : list) {
        for (const Record* inner : std::as_const(list))
            pairs.emplace_back(outer->lineNumber(), inner->lineNumber());
    }
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{
                         {4, 4}, {4, 3}, {4, 1}, {3, 4}, {3, 3}, {3, 1}, {1, 4}, {1, 3}, {1, 1}}));
    ASSERT_FALSE(list.atEnd());
    EXPECT_EQ(list.current()->lineNumber(), 1) << "the cursor stays on the record after the removed one";
    // The new record has time 0 but goes to the end, because appending does not keep the list
    // sorted.
    add(list, 5);
    std::vector<int> walked;
    for (const Record* record : std::as_const(list))
        walked.push_back(record->lineNumber());
    EXPECT_EQ(walked, (std::vector<int>{4, 3, 1, 5}));
}

TEST_F(RecordListTest, RemovingTheOnlyNodeEmptiesTheList) {
    RecordList list;
    add(list, 1);
    list.rewind();
    // The RecordPtr takes over the reference and releases it at the end of the test.
    RecordPtr removed(list.removeCurrent());
    EXPECT_EQ(removed->lineNumber(), 1);
    EXPECT_TRUE(list.atEnd());
    EXPECT_EQ(list.current(), nullptr);
    list.rewind();
    EXPECT_TRUE(list.atEnd());
    // After the only node has gone, first and last must both be cleared; otherwise this record
    // would be linked behind a node that no longer belongs to the list.
    add(list, 2);
    EXPECT_EQ(ids(list), std::vector<int>{2});
}

TEST_F(RecordListTest, RemovingTheLastNodeLeavesTheCursorAtTheEnd) {
    RecordList list;
    add(list, 1);
    add(list, 2);
    add(list, 3);
    moveTo(list, 3);
    RecordPtr removed(list.removeCurrent());
    EXPECT_TRUE(list.atEnd());
    // The record must be linked behind 2, which became the last one when 3 was removed.
    add(list, 4);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 4}));
}

TEST_F(RecordListTest, RemovingTheFirstNodeMovesTheCursorToItsSuccessor) {
    RecordList list;
    add(list, 1);
    add(list, 2);
    add(list, 3);
    list.rewind();
    RecordPtr removed(list.removeCurrent());
    EXPECT_EQ(list.current()->lineNumber(), 2);
    RecordPtr second(list.removeCurrent());
    EXPECT_EQ(list.current()->lineNumber(), 3);
    EXPECT_EQ(ids(list), std::vector<int>{3});
}

TEST_F(RecordListTest, RemovingAMiddleNodeGoesOnWithTheNextOne) {
    RecordList list;
    for (int id = 1; id <= 5; ++id)
        add(list, id);
    moveTo(list, 2);
    RecordPtr two(list.removeCurrent());
    EXPECT_EQ(list.current()->lineNumber(), 3);
    // Two removals in a row show that the first has joined 1 and 3 properly; then 4 is stepped
    // over and the last record is removed.
    RecordPtr three(list.removeCurrent());
    EXPECT_EQ(list.current()->lineNumber(), 4);
    list.next();
    RecordPtr five(list.removeCurrent());
    EXPECT_TRUE(list.atEnd());
    EXPECT_EQ(ids(list), (std::vector<int>{1, 4}));
}

TEST_F(RecordListTest, RemovingAtTheEndChangesNothing) {
    RecordList list;
    add(list, 1);
    list.rewind();
    list.next();
    // At the end there is nothing to remove and the result is null, so a caller must not release
    // it unchecked.
    EXPECT_EQ(list.removeCurrent(), nullptr);
    list.next();
    EXPECT_EQ(ids(list), std::vector<int>{1});
    RecordList empty;
    empty.rewind();
    EXPECT_EQ(empty.removeCurrent(), nullptr);
}

TEST_F(RecordListTest, AppendingDuringAWalkDoesNotMoveTheCursor) {
    RecordList list;
    add(list, 1);
    list.rewind();
    add(list, 2);
    EXPECT_EQ(list.current()->lineNumber(), 1);
    // The record was appended after the walk began and is still reached, because the step follows
    // the link as it is now.
    list.next();
    ASSERT_FALSE(list.atEnd());
    EXPECT_EQ(list.current()->lineNumber(), 2);
}

TEST_F(RecordListTest, NodesFreedByRemovalAreReusedWithoutMixingUpTheOrder) {
    RecordList list;
    std::vector<int> expected;
    for (int id = 0; id < 100; ++id)
        add(list, id);
    // Removes the multiples of 3, which are 34 of the ids 0 to 99. The 50 records appended
    // afterwards outnumber the freed nodes, so the order has to hold across reused and further
    // nodes.
    for (list.rewind(); !list.atEnd();) {
        if (list.current()->lineNumber() % 3 == 0) {
            list.removeCurrent()->release();
        } else {
            expected.push_back(list.current()->lineNumber());
            list.next();
        }
    }
    for (int id = 100; id < 150; ++id) {
        add(list, id);
        expected.push_back(id);
    }
    EXPECT_EQ(ids(list), expected);
}

TEST_F(RecordListTest, ScanTracksMarksTracksOfNotesOnly) {
    Converter converter;
    readRecords(converter, {"$  Q:4", "measure 1", museLine({{1, "C4"}, {6, "  4"}, {15, "3"}}),
                            museLine({{1, "D4"}, {6, "  4"}})});
    RecordList& list = converter.records;
    // The answer has three values: -1 before a scan, then 1 for a track that occurs and 0 for one
    // that does not.
    EXPECT_EQ(list.hasTrack(3), -1) << "not scanned yet";
    list.scanTracks();
    EXPECT_TRUE(list.atEnd());
    // The first note names track 3 in column 15. The second names none and is marked as track -1,
    // so that one counts as present too.
    for (int track = -1; track <= 9; ++track)
        EXPECT_EQ(list.hasTrack(track), track == -1 || track == 3 ? 1 : 0) << track;

    Converter structural;
    // The same scan over a $ line and a measure must mark nothing, not even track -1.
    readRecords(structural, {"$  Q:4", "measure 1"});
    structural.records.scanTracks();
    for (int track = -1; track <= 9; ++track)
        EXPECT_EQ(structural.records.hasTrack(track), 0) << track;
}

TEST_F(RecordListTest, SortByTimeIsAStableSortByStartTime) {
    // A fixed seed gives the same times in every run, so a failure can be repeated. The arithmetic
    // is unsigned because it overflows, which is defined to wrap round.
    unsigned seed = 12345;
    const auto random = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
    };
    for (int size = 0; size <= 70; ++size) {
        std::vector<int> shuffled;
        std::vector<int> ordered;
        for (int id = 0; id < size; ++id) {
            // Eight values from -2 to 5 over up to 70 records make ties frequent, and without ties
            // stability would go untested.
            shuffled.push_back(random(8) - 2);
            // Already in time order, with runs of equal times.
            ordered.push_back(id / 3 - 2);
        }
        expectStableSortByTime(shuffled);
        expectStableSortByTime(ordered);
    }
}

TEST_F(RecordListTest, ReferencesAreCountedAndTheLastReleaseDestroys) {
    // Counts from the present number of live records, so the checks measure this record alone.
    const int before = Record::liveCount();
    Record* record = new PlainRecord;
    record->addRef();
    EXPECT_EQ(record->refCount(), 2);
    record->release();
    EXPECT_EQ(Record::liveCount(), before + 1);
    record->release();
    EXPECT_EQ(Record::liveCount(), before);
}

TEST_F(RecordListTest, EveryListReleasesItsOwnReference) {
    auto first = std::make_unique<RecordList>();
    auto second = std::make_unique<RecordList>();
    Record* shared = add(*first, 1);
    // Each list releases one reference when it goes, so a record in two lists needs a second one
    // before it is appended again.
    shared->addRef();
    second->append(shared);
    first.reset();
    EXPECT_EQ(shared->refCount(), 1);
    second.reset();
    // Zero also means that nothing else in this program still holds a record at this point.
    EXPECT_EQ(Record::liveCount(), 0);
}

TEST_F(RecordListTest, SubtrackTableKeepsItsListsInTheOrderOfAppending) {
    // Thirteen lists: the table has to grow three times.
    SubtrackTable table;
    std::vector<const RecordList*> appended;
    for (int subtrack = 1; subtrack <= 13; ++subtrack) {
        auto list = std::make_unique<RecordList>();
        list->setNumbers(2, subtrack);
        // The address is noted before the move, because the pointer is empty afterwards. The later
        // comparison shows that the lists themselves stay where they are while the table grows.
        appended.push_back(list.get());
        table.append(std::move(list));
        EXPECT_EQ(table.count(), subtrack);
    }
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(&table.at(i), appended[static_cast<std::size_t>(i)]) << i;
        // Positions count from 0 and subtrack numbers from 1, so position 12 holds subtrack 13.
        EXPECT_EQ(table.at(i).subtrackNumber(), i + 1);
        EXPECT_EQ(table.at(i).trackNumber(), 2);
    }
}

} // namespace
} // namespace vostrel
