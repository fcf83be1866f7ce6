#pragma once

#include <cstdint>
#include <memory>

namespace kelvane {

struct PendingEntry;

// Frees a node of the pending list and every node behind it.
struct PendingEntryDeleter {
    void operator()(PendingEntry* node) const;
};

// The pending list: owned head node, or null when the list is empty.
using PendingList = std::unique_ptr<PendingEntry, PendingEntryDeleter>;

// An entry that began before the running position of its layer and waits for a further pass.
struct PendingEntry {
    std::int16_t measure = 0;
    std::int16_t entryIndex = 0;  // index in its EntryFrame
    std::int32_t entryNumber = 0; // the Entry's own number
    PendingList next;             // the node put aside before this one
    bool taken = false;           // set once the further pass has written the entry
};

// Puts the frame's entry at entryIndex of measure in front of the list; false (list unchanged)
// when no memory for the node can be had.
bool addPending(const void* frame, std::int16_t measure, std::int16_t entryIndex, PendingList& head);

// Marks the first untaken node that matches the frame's entry at entryIndex of measure and
// returns 1; returns 0 when there is none.
int takePending(const void* frame, std::int16_t measure, std::int16_t entryIndex, const PendingList& head);

// 1 when the list is empty or every node is taken, else 0.
int allPendingTaken(const PendingList& head);

// Frees every node; the list is then empty.
void freePending(PendingList& head);

// Number of nodes alive in the process (leak accounting).
int livePendingEntries();

} // namespace kelvane
