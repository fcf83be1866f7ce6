#pragma once

#include <cstdint>

namespace kelvane {

// Readers of the host's packed little-endian records, by byte offset; record is host-owned.
std::int16_t readInt16(const void* record, int offset);
std::uint16_t readUint16(const void* record, int offset);
std::int32_t readInt32(const void* record, int offset);
std::uint32_t readUint32(const void* record, int offset);

// Number of entries of an EntryFrame; 0 for a null frame or a count of 0 or less.
int frameEntryCount(const void* frame);

// The Entry at index of a frame (host-owned); the frame's 32-bit entry address is widened.
const unsigned char* frameEntry(const void* frame, int index);

// The EntryNote at index (0 to 11) inside an Entry (host-owned).
const unsigned char* entryNote(const unsigned char* entry, int index);

// Writers of little-endian fields into a record or key that the plug-in itself builds.
void writeInt16(void* record, int offset, std::int16_t value);
void writeInt32(void* record, int offset, std::int32_t value);

} // namespace kelvane
