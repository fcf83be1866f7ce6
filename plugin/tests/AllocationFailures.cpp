/*
 * Replaces the nothrow forms of operator new so that both ask refuseNext before they allocate. The
 * constructor loads the file-level counters that refuseNext uses up, and the destructor switches
 * the script off. Because the counters are shared, only one object may be alive at a time.
 */
#include "AllocationFailures.h"

#include <new>

namespace kelvane::test {

namespace {

bool scripted = false;
int toSucceed = 0;
int toFail = 0;
int refusedCount = 0;

// With 2 to succeed and 1 to fail, the third request alone is refused.
bool refuseNext() {
    if (!scripted) {
        return false;
    }
    if (toSucceed > 0) {
        --toSucceed;
        return false;
    }
    if (toFail > 0) {
        --toFail;
        ++refusedCount;
        return true;
    }
    return false;
}

} // namespace

AllocationFailures::AllocationFailures(int succeeding, int failing) {
    scripted = true;
    toSucceed = succeeding;
    toFail = failing;
    refusedCount = 0;
}

AllocationFailures::~AllocationFailures() {
    scripted = false;
}

int AllocationFailures::refused() const {
    return refusedCount;
}

} // namespace kelvane::test

// The replaceable nothrow forms delegate to the ordinary ones, so every block is still freed by
// the matching operator delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (kelvane::test::refuseNext()) {
        return nullptr;
    }
    try {
        // A real shortage must become null here, since an exception leaving a noexcept function
        // ends the program.
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (kelvane::test::refuseNext()) {
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
