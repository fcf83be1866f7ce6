#include "RecordList.h"

#include "Record.h"

#include <algorithm>
#include <vector>

namespace vostrel {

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
                lastBlockSize_ == 0 ? kFirstBlockNodes : std::min(2 * lastBlockSize_, kLargestBlockNodes);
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

void RecordList::rewind() {
    previous_ = nullptr;
    cursor_ = first_;
}

void RecordList::next() {
    if (cursor_ == nullptr)
        return;
    previous_ = cursor_;
    cursor_ = cursor_->next;
}

Record* RecordList::current() const {
    return cursor_ != nullptr ? cursor_->record : nullptr;
}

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
        if (record->kind() == RecordKind::Note)
            trackPresence_[record->track() == -1 ? kUnmarkedEntry : record->track()] = 1;
    }
}

int RecordList::hasTrack(int track) const {
    return trackPresence_[track == -1 ? kUnmarkedEntry : track];
}

void RecordList::sortByTime() {
    // Sorts the node addresses, a stable sort so that equal times keep the list order, then relinks
    // the nodes in that order.
    std::vector<Node*> nodes;
    for (Node* node = first_; node != nullptr; node = node->next)
        nodes.push_back(node);
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Node* a, const Node* b) { return a->record->time() < b->record->time(); });
    Node* previous = nullptr;
    for (Node* node : nodes) {
        node->previous = previous;
        if (previous != nullptr)
            previous->next = node;
        else
            first_ = node;
        previous = node;
    }
    if (previous != nullptr)
        previous->next = nullptr;
    last_ = previous;
    rewind();
}

} // namespace vostrel
