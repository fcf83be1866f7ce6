#include "HostRecords.h"

#include "kelvane/FinaleHostApi.h"

namespace kelvane {

namespace {

std::uint32_t readLittleEndian(const void* record, int offset, int width) {
    const auto* bytes = static_cast<const unsigned char*>(record) + offset;
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

void writeLittleEndian(void* record, int offset, int width, std::uint32_t value) {
    auto* bytes = static_cast<unsigned char*>(record) + offset;
    for (int i = 0; i < width; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

} // namespace

std::int16_t readInt16(const void* record, int offset) {
    return static_cast<std::int16_t>(readLittleEndian(record, offset, 2));
}

std::uint16_t readUint16(const void* record, int offset) {
    return static_cast<std::uint16_t>(readLittleEndian(record, offset, 2));
}

std::int32_t readInt32(const void* record, int offset) {
    return static_cast<std::int32_t>(readLittleEndian(record, offset, 4));
}

std::uint32_t readUint32(const void* record, int offset) {
    return readLittleEndian(record, offset, 4);
}

int frameEntryCount(const void* frame) {
    if (frame == nullptr) {
        return 0;
    }
    const int count = readInt16(frame, FINALE_FRAME_COUNT);
    return count > 0 ? count : 0;
}

const unsigned char* frameEntry(const void* frame, int index) {
    // The frame stores a 32-bit address; a 64-bit host keeps its entry arrays below 4 GiB.
    const std::uintptr_t first = readUint32(frame, FINALE_FRAME_ENTRIES);
    return reinterpret_cast<const unsigned char*>(first) +
           static_cast<std::uintptr_t>(index) * FINALE_ENTRY_SIZE;
}

const unsigned char* entryNote(const unsigned char* entry, int index) {
    return entry + FINALE_ENTRY_NOTES + index * FINALE_NOTE_SIZE;
}

void writeInt16(void* record, int offset, std::int16_t value) {
    writeLittleEndian(record, offset, 2, static_cast<std::uint16_t>(value));
}

void writeInt32(void* record, int offset, std::int32_t value) {
    writeLittleEndian(record, offset, 4, static_cast<std::uint32_t>(value));
}

} // namespace kelvane
