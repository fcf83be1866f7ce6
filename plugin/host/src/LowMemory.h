#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvane::host {

// A zero-filled block of memory whose every address fits in 32 bits, for records that the plug-in
// reaches through a 32-bit pointer. Owns the block; gives it back when destroyed.
class LowMemory {
public:
    // Maps size bytes; data() is null when size is 0 or no such memory could be had.
    explicit LowMemory(std::size_t size);
    ~LowMemory();
    LowMemory(const LowMemory&) = delete;
    LowMemory& operator=(const LowMemory&) = delete;

    unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // The 32-bit address of a byte inside the block.
    static std::uint32_t address(const void* inside) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(inside));
    }

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace kelvane::host
