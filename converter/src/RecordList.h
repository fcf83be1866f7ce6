#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace vostrel {

class Record;

// A doubly linked list of record references with one cursor. Each entry holds one reference: the
// list releases every record still in it when it is destroyed. A walk that takes records out uses the
// cursor: rewind, then, until atEnd, look at current and either next or removeCurrent. A walk that
// leaves the list as it is uses begin and end, which do not touch the cursor, so such walks may nest;
// a const list hands out const records. A subtrack is a list whose track and subtrack numbers are set.
class RecordList {
    struct Node;

public:
    // Visits the records in list order. The list must not lose records during the walk.
    template <class RecordPointer> class Iterator {
    public:
        RecordPointer operator*() const { return node_->record; }
        Iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }
        bool operator!=(const Iterator& other) const { return node_ != other.node_; }

    private:
        friend class RecordList;
        explicit Iterator(const Node* node) : node_(node) {}
        const Node* node_;
    };
    using iterator = Iterator<Record*>;
    using const_iterator = Iterator<const Record*>;

    RecordList();
    ~RecordList();
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    // Adds the record at the end without adding a reference; the cursor does not move, so a list may
    // be appended to while it is walked.
    void append(Record* record);

    iterator begin() { return iterator(first_); }
    iterator end() { return iterator(nullptr); }
    const_iterator begin() const { return const_iterator(first_); }
    const_iterator end() const { return const_iterator(nullptr); }

    void rewind() {
        previous_ = nullptr;
        cursor_ = first_;
    }
    void next() {
        if (cursor_ == nullptr)
            return;
        previous_ = cursor_;
        cursor_ = cursor_->next;
    }
    // The record under the cursor, or null at the end.
    Record* current() const { return cursor_ != nullptr ? cursor_->record : nullptr; }
    bool atEnd() const { return cursor_ == nullptr; }
    // Unlinks the record under the cursor and hands its reference to the caller; the cursor moves to
    // the following node. Returns null and changes nothing at the end.
    Record* removeCurrent();

    void setNumbers(int track, int subtrack);
    // -1 for the unmarked track, 0 to 9 for the MuseData tracks.
    int trackNumber() const { return trackNumber_; }
    // Counted from 1 within a track.
    int subtrackNumber() const { return subtrackNumber_; }

    // Marks which tracks hold notes; leaves the cursor at the end.
    void scanTracks();
    // 1 when the last scan found a note of the track (-1 for unmarked), 0 when not, -1 before any scan.
    int hasTrack(int track) const;

    // Orders the nodes by the start time of their records, keeping the list order of equal times,
    // then rewinds.
    void sortByTime();

private:
    struct Node {
        Node* previous;
        Node* next;
        Record* record;
    };

    // Nodes come from blocks owned by the list, growing from 16 to 1024 nodes a block; a freed node is
    // kept for the next append.
    Node* newNode(Node* previous, Record* record);
    // True when no record starts before the one in front of it.
    bool inTimeOrder() const;
    void freeNode(Node* node);

    static constexpr std::size_t firstBlockNodes = 16;
    static constexpr std::size_t largestBlockNodes = 1024;
    static constexpr int presenceEntries = 11;
    static constexpr int unmarkedEntry = 10;

    int trackNumber_ = -1;
    int subtrackNumber_ = -1;
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    // The node the cursor left last; the node in front of the cursor.
    Node* previous_ = nullptr;
    Node* cursor_ = nullptr;
    int trackPresence_[presenceEntries];
    std::vector<std::unique_ptr<Node[]>> blocks_;
    std::size_t lastBlockSize_ = 0;
    std::size_t lastBlockUsed_ = 0;
    Node* freeNodes_ = nullptr;
};

} // namespace vostrel
