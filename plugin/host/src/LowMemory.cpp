/*
 * Obtains zeroed, writable pages at addresses below 4 GiB straight from the operating system, with
 * one way of mapping for each platform and pointer width. The constructor maps and the destructor
 * unmaps.
 */
#include "LowMemory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace kelvane::host {

namespace {

#if defined(_WIN32) && UINTPTR_MAX <= 0xFFFFFFFFu
void* mapLow(std::size_t size) {
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}
#elif defined(_WIN32)
constexpr std::uintptr_t fourGiB = std::uintptr_t(1) << 32;

// Reserves and commits size bytes in the first free range below 4 GiB.
void* mapLow(std::size_t size) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::uintptr_t granularity = system.dwAllocationGranularity;
    MEMORY_BASIC_INFORMATION range;
    // Starts above address zero, because VirtualAlloc takes a null address as leave to choose any
    // place. Each step goes to the end of the region just queried.
    for (std::uintptr_t address = granularity; address + size <= fourGiB;
         address = reinterpret_cast<std::uintptr_t>(range.BaseAddress) + range.RegionSize) {
        if (VirtualQuery(reinterpret_cast<void*>(address), &range, sizeof range) == 0) {
            return nullptr;
        }
        // Reservations begin at multiples of the granularity, so the start is rounded up: with
        // 0x10000, 0x12345 becomes 0x20000.
        const std::uintptr_t start = (address + granularity - 1) / granularity * granularity;
        const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(range.BaseAddress) + range.RegionSize;
        if (range.State == MEM_FREE && start + size <= end && start + size <= fourGiB) {
            // The range can be taken by another thread after the query; the search then goes on
            // with the next region.
            if (void* block = VirtualAlloc(reinterpret_cast<void*>(start), size, MEM_RESERVE | MEM_COMMIT,
                                           PAGE_READWRITE)) {
                return block;
            }
        }
    }
    return nullptr;
}

#endif

#ifdef _WIN32
void unmap(void* block, std::size_t) {
    // MEM_RELEASE demands a size of 0 and frees the whole reservation.
    VirtualFree(block, 0, MEM_RELEASE);
}
#else
// Where pointers are wider than 32 bits, only MAP_32BIT (x86-64) hands out low addresses.
#if UINTPTR_MAX > 0xFFFFFFFFu
#ifndef MAP_32BIT
#error "kelvane-host needs mmap with MAP_32BIT on a 64-bit system"
#endif
constexpr int lowFlag = MAP_32BIT;
#else
constexpr int lowFlag = 0;
#endif

void* mapLow(std::size_t size) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | lowFlag, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void unmap(void* block, std::size_t size) {
    munmap(block, size);
}
#endif

} // namespace

LowMemory::LowMemory(std::size_t size) {
    if (size == 0) {
        return;
    }
    data_ = static_cast<unsigned char*>(mapLow(size));
    // A failed mapping leaves size 0, so size() never promises bytes that data() lacks.
    size_ = data_ == nullptr ? 0 : size;
}

LowMemory::~LowMemory() {
    if (data_ != nullptr) {
        unmap(data_, size_);
    }
}

} // namespace kelvane::host
