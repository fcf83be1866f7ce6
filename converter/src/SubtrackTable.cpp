#include "SubtrackTable.h"

#include "RecordList.h"

namespace vostrel {

SubtrackTable::SubtrackTable() : entries_(new RecordList*[growth]) {}

SubtrackTable::~SubtrackTable() {
    for (int i = 0; i < count_; ++i)
        delete entries_[i];
    delete[] entries_;
}

void SubtrackTable::append(std::unique_ptr<RecordList> list) {
    while (count_ >= capacity_) {
        RecordList** grown = new RecordList*[capacity_ + growth];
        for (int i = 0; i < count_; ++i)
            grown[i] = entries_[i];
        delete[] entries_;
        entries_ = grown;
        capacity_ += growth;
    }
    entries_[count_++] = list.release();
}

} // namespace vostrel
