/*
 * Keeps a list of entries put aside, newest first. addPending records an entry, takePending marks
 * it when a further pass reaches it, and allPendingTaken tells whether any are left. Taken nodes
 * stay in the list until freePending, so marking never changes its links.
 */
#include "PendingEntries.h"

#include "ChainRelease.h"
#include "HostRecords.h"
#include "kelvane/FinaleHostApi.h"

#include <new>

namespace kelvane {

namespace {

int liveNodeCount = 0;

std::int32_t entryNumberAt(const void* frame, std::int16_t entryIndex) {
    return readInt32(frameEntry(frame, entryIndex), FINALE_ENTRY_NUMBER);
}

} // namespace

void PendingEntryDeleter::operator()(PendingEntry* node) const {
    releaseChainBehind(*node);
    --liveNodeCount;
    delete node;
}

bool addPending(const void* frame, std::int16_t measure, std::int16_t entryIndex, PendingList& head) {
    PendingList node(new (std::nothrow) PendingEntry);
    if (!node) {
        return false;
    }
    // Counted only once the node exists, to balance the decrement in the deleter.
    ++liveNodeCount;
    node->measure = measure;
    node->entryIndex = entryIndex;
    node->entryNumber = entryNumberAt(frame, entryIndex);
    // The old list must move into the node before head is overwritten, or that assignment would
    // free it.
    node->next = std::move(head);
    head = std::move(node);
    return true;
}

int takePending(const void* frame, std::int16_t measure, std::int16_t entryIndex, const PendingList& head) {
    if (!head) {
        return 0;
    }
    const std::int32_t entryNumber = entryNumberAt(frame, entryIndex);
    for (PendingEntry* node = head.get(); node != nullptr; node = node->next.get()) {
        // Number, measure and index must all agree. An entry added twice can be taken twice; a
        // third call returns 0.
        if (!node->taken && node->entryNumber == entryNumber && node->measure == measure &&
            node->entryIndex == entryIndex) {
            node->taken = true;
            return 1;
        }
    }
    return 0;
}

int allPendingTaken(const PendingList& head) {
    for (const PendingEntry* node = head.get(); node != nullptr; node = node->next.get()) {
        if (!node->taken) {
            return 0;
        }
    }
    return 1;
}

void freePending(PendingList& head) {
    head.reset();
}

int livePendingEntries() {
    return liveNodeCount;
}

} // namespace kelvane
