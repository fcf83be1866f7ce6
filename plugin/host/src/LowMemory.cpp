#include "LowMemory.h"

#include <sys/mman.h>

namespace kelvane::host {

namespace {

// Where pointers are wider than 32 bits, only MAP_32BIT (x86-64) hands out low addresses.
#if UINTPTR_MAX > 0xFFFFFFFFu
#ifndef MAP_32BIT
#error "kelvane-host needs mmap with MAP_32BIT on a 64-bit system"
#endif
constexpr int lowFlag = MAP_32BIT;
#else
constexpr int lowFlag = 0;
#endif

} // namespace

LowMemory::LowMemory(std::size_t size) {
    if (size == 0) {
        return;
    }
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | lowFlag, -1, 0);
    if (block == MAP_FAILED) {
        return;
    }
    data_ = static_cast<unsigned char*>(block);
    size_ = size;
}

LowMemory::~LowMemory() {
    if (data_ != nullptr) {
        munmap(data_, size_);
    }
}

} // namespace kelvane::host
