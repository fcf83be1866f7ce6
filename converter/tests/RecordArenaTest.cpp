#include "RecordArena.h"
#include "RecordList.h"
#include "TestSupport.h"

#include <cstddef>
#include <cstdint>

namespace vostrel {
namespace {

using namespace test;

using RecordArenaTest = VostrelTest;

// A record that tells when its destructor has run.
class WatchedRecord : public PlainRecord {
public:
    ~WatchedRecord() override {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    // Points to a counter of the test that has to outlive the record; while it is null the
    // destructor counts nothing.
    int* destroyed = nullptr;
};

TEST_F(RecordArenaTest, RecordsLiveUntilTheirLastReleaseOverManyBlocks) {
    RecordArena arena;
    int destroyed = 0;
    std::vector<WatchedRecord*> records;
    // Far more records than one block holds.
    constexpr int count = 2000;
    for (int i = 0; i < count; ++i) {
        WatchedRecord* record = arena.create<WatchedRecord>();
        ASSERT_NE(record, nullptr);
        record->destroyed = &destroyed;
        record->setLineNumber(i);
        records.push_back(record);
    }
    EXPECT_EQ(Record::liveCount(), count);
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(records[i]);
        EXPECT_EQ(address % alignof(WatchedRecord), 0u) << i;
        if (i > 0) {
            const auto previous = reinterpret_cast<std::uintptr_t>(records[i - 1]);
            const bool apart =
                address >= previous + sizeof(WatchedRecord) || previous >= address + sizeof(WatchedRecord);
            EXPECT_TRUE(apart) << "records " << i - 1 << " and " << i << " overlap";
        }
    }
    for (WatchedRecord* record : records)
        record->addRef();
    for (WatchedRecord* record : records)
        record->release();
    EXPECT_EQ(destroyed, 0) << "one reference is left on each";
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(records[i]->lineNumber(), i) << "a record keeps its values while it lives";
    for (WatchedRecord* record : records)
        record->release();
    EXPECT_EQ(destroyed, count);
    EXPECT_EQ(Record::liveCount(), 0);
}

TEST_F(RecordArenaTest, AListReleasesArenaRecordsBeforeTheArenaGoes) {
    RecordArena arena;
    int destroyed = 0;
    {
        RecordList list;
        for (int i = 0; i < 300; ++i) {
            WatchedRecord* record = arena.create<WatchedRecord>();
            record->destroyed = &destroyed;
            // The list takes over the reference from create, so nothing is released here; closing
            // the scope has to do it.
            list.append(record);
        }
        EXPECT_EQ(Record::liveCount(), 300);
    }
    EXPECT_EQ(destroyed, 300);
    EXPECT_EQ(Record::liveCount(), 0);
}

} // namespace
} // namespace vostrel
