#include "RecordArena.h"

namespace vostrel {

void* RecordArena::allocate(std::size_t size) {
    const std::size_t rounded = (size + recordAlignment - 1) / recordAlignment * recordAlignment;
    if (used_ + rounded > blockSize) {
        // The non-throwing form: a conversion that runs out of memory reports it as a message.
        char* block = static_cast<char*>(::operator new(blockSize, std::nothrow));
        if (block == nullptr)
            return nullptr;
        try {
            blocks_.emplace_back(block);
        } catch (const std::bad_alloc&) {
            ::operator delete(block);
            return nullptr;
        }
        used_ = 0;
    }
    char* memory = blocks_.back().get() + used_;
    used_ += rounded;
    return memory;
}

} // namespace vostrel
