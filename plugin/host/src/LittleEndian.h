/*
 * Stores and loads 16-bit and 32-bit values byte by byte, so the result does not depend on the
 * machine's byte order or on alignment.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvane::host {

// Writes value into bytes[offset], least significant byte first.
inline void put16(unsigned char* bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<unsigned char>(value & 0xFF);
    bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

// 0x12345678 becomes the bytes 78 56 34 12; four bytes from offset on must exist.
inline void put32(unsigned char* bytes, std::size_t offset, std::uint32_t value) {
    put16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// Reads the little-endian value at bytes[offset].
inline std::uint16_t get16(const unsigned char* bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::uint32_t get32(const unsigned char* bytes, std::size_t offset) {
    return get16(bytes, offset) | (static_cast<std::uint32_t>(get16(bytes, offset + 2)) << 16);
}

} // namespace kelvane::host
