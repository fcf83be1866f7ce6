#include "RecordList.h"

#include "Record.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vostrel {

// -1 marks an entry as not scanned yet; scanTracks turns each into 0 or 1.
RecordList::RecordList() {
    for (int& entry : trackPresence_)
        entry = -1;
}

RecordList::~RecordList() {
    Node* node = first_;
    while (node != nullptr) {
        Node* following = node->next;
        node->record->release();
        node = following;
    }
}

void RecordList::append(Record* record) {
    Node* node = newNode(last_, record);
    if (last_ != nullptr)
        last_->next = node;
    else
        first_ = node;
    last_ = node;
}

RecordList::Node* RecordList::newNode(Node* previous, Record* record) {
    Node* node = freeNodes_;
    if (node != nullptr) {
        freeNodes_ = node->next;
    } else {
        if (lastBlockUsed_ == lastBlockSize_) {
            lastBlockSize_ =
                lastBlockSize_ == 0 ? firstBlockNodes : std::min(2 * lastBlockSize_, largestBlockNodes);
            blocks_.push_back(std::make_unique<Node[]>(lastBlockSize_));
            lastBlockUsed_ = 0;
        }
        node = &blocks_.back()[lastBlockUsed_++];
    }
    *node = Node{previous, nullptr, record};
    return node;
}

void RecordList::freeNode(Node* node) {
    node->next = freeNodes_;
    freeNodes_ = node;
}

// Unlinks the record at the cursor and leaves the cursor on the one after it, or null after the
// last, so a loop that removes must not also advance. The reference is not released here; it
// passes to the caller.
Record* RecordList::removeCurrent() {
    Node* node = cursor_;
    if (node == nullptr)
        return nullptr;
    if (node == first_ && node == last_) {
        first_ = last_ = previous_ = cursor_ = nullptr;
    } else if (node == first_) {
        first_ = node->next;
        first_->previous = nullptr;
        previous_ = nullptr;
        cursor_ = first_;
    } else if (node == last_) {
        // previous_ must be the node just before the cursor, here and in the middle case, since
        // the new links are taken from it.
        last_ = previous_;
        last_->next = nullptr;
        cursor_ = nullptr;
    } else {
        previous_->next = node->next;
        node->next->previous = previous_;
        cursor_ = node->next;
    }
    Record* record = node->record;
    freeNode(node);
    return record;
}

void RecordList::setNumbers(int track, int subtrack) {
    trackNumber_ = track;
    subtrackNumber_ = subtrack;
}

void RecordList::scanTracks() {
    for (int& entry : trackPresence_)
        entry = 0;
    for (rewind(); !atEnd(); next()) {
        const Record* record = current();
        if (record->kind() == RecordKind::note)
            trackPresence_[record->track() == -1 ? unmarkedEntry : record->track()] = 1;
    }
}

int RecordList::hasTrack(int track) const {
    return trackPresence_[track == -1 ? unmarkedEntry : track];
}

// Equal times count as ordered, and a list of no or one record is in order.
bool RecordList::inTimeOrder() const {
    for (const Node* node = first_; node != nullptr && node->next != nullptr; node = node->next) {
        if (node->next->record->time() < node->record->time())
            return false;
    }
    return true;
}

void RecordList::sortByTime() {
    // A list already in time order (a part without back records) is left as it is. Otherwise the
    // nodes are sorted with their times beside them, so that comparing needs no walk through the
    // records, and relinked in that order; a stable sort keeps the list order of equal times.
    if (!inTimeOrder()) {
        struct Entry {
            std::int64_t time;
            Node* node;
        };
        std::size_t count = 0;
        for (const Node* node = first_; node != nullptr; node = node->next)
            ++count;
        std::vector<Entry> entries;
        // The memory for the entries is taken before any link changes, so running out of it here
        // leaves the list intact.
        entries.reserve(count);
        for (Node* node = first_; node != nullptr; node = node->next)
            entries.push_back({node->record->time(), node});
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.time < b.time; });
        // Rebuilds both directions of the links: times 0, 8, 4 become 0, 4, 8, with first_ set on
        // the first pass, when previous is still null.
        Node* previous = nullptr;
        for (const Entry& entry : entries) {
            entry.node->previous = previous;
            if (previous != nullptr)
                previous->next = entry.node;
            else
                first_ = entry.node;
            previous = entry.node;
        }
        // previous is not null here, because a list out of order has at least two nodes. The last
        // node may still point to its old successor, which would make the chain loop.
        previous->next = nullptr;
        last_ = previous;
    }
    rewind();
}

} // namespace vostrel
