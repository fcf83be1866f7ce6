#include "AllocationLimit.h"

#include <cstdlib>
#include <new>

// The replacement operators live in a file of their own so that the compiler never inlines them
// into code that allocates with the ordinary operator new.
namespace {
int allocationsAllowed = -1;
}

namespace vostrel::test {

AllocationLimit::AllocationLimit(int allowed) {
    allocationsAllowed = allowed;
}

AllocationLimit::~AllocationLimit() {
    allocationsAllowed = -1;
}

} // namespace vostrel::test

void* operator new(std::size_t size) {
    if (allocationsAllowed == 0) {
        allocationsAllowed = -1;
        throw std::bad_alloc();
    }
    if (allocationsAllowed > 0)
        --allocationsAllowed;
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
