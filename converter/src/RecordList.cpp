#include "RecordList.h"

#include "Record.h"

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
        delete node;
        node = following;
    }
}

int RecordList::append(Record* record) {
    Node* node = new Node{last_, nullptr, record};
    if (last_ != nullptr)
        last_->next = node;
    else
        first_ = node;
    last_ = node;
    return 0;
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
    delete node;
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
    // Bottom-up merge sort over the next links: runs of width 1, 2, 4 ... are merged pairwise until a
    // single run is left. Taking from the left run on equal times keeps the list order.
    Node* head = first_;
    for (long width = 1; head != nullptr; width *= 2) {
        Node* left = head;
        Node* tail = nullptr;
        head = nullptr;
        int merges = 0;
        while (left != nullptr) {
            ++merges;
            Node* right = left;
            long leftSize = 0;
            while (leftSize < width && right != nullptr) {
                ++leftSize;
                right = right->next;
            }
            long rightSize = width;
            while (leftSize > 0 || (rightSize > 0 && right != nullptr)) {
                Node* taken = nullptr;
                const bool takeLeft = leftSize > 0 && (rightSize == 0 || right == nullptr ||
                                                       left->record->time() <= right->record->time());
                if (takeLeft) {
                    taken = left;
                    left = left->next;
                    --leftSize;
                } else {
                    taken = right;
                    right = right->next;
                    --rightSize;
                }
                if (tail != nullptr)
                    tail->next = taken;
                else
                    head = taken;
                tail = taken;
            }
            left = right;
        }
        tail->next = nullptr;
        if (merges <= 1)
            break;
    }
    first_ = head;
    Node* previous = nullptr;
    for (Node* node = first_; node != nullptr; node = node->next) {
        node->previous = previous;
        previous = node;
    }
    last_ = previous;
    rewind();
}

} // namespace vostrel
