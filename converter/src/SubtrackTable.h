#pragma once

#include <memory>

namespace vostrel {

class RecordList;

// The growable table of subtrack lists, in the order they were added, which is the order of the
// sequences in the output. Owns its lists; grows by four entries at a time.
class SubtrackTable {
public:
    SubtrackTable();
    ~SubtrackTable();
    SubtrackTable(const SubtrackTable&) = delete;
    SubtrackTable& operator=(const SubtrackTable&) = delete;

    // Takes the list over and puts it at the end.
    void append(std::unique_ptr<RecordList> list);
    int count() const { return count_; }
    RecordList& at(int index) { return *entries_[index]; }
    const RecordList& at(int index) const { return *entries_[index]; }

private:
    static constexpr int growth = 4;

    RecordList** entries_;
    int count_ = 0;
    int capacity_ = growth;
};

} // namespace vostrel
