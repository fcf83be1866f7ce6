#include "RecordArena.h"

namespace vostrel {

void* RecordArena::allocate(std::size_t size) {
    const std::size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
    if (used_ + rounded > kBlockSize) {
        // The non-throwing form: a conversion that runs out of memory reports it as a message.
        char* block = static_cast<char*>(::operator new(kBlockSize, std::nothrow));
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
