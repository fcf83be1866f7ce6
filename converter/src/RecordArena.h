#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace vostrel {

// Memory for the records of one conversion, taken from the system a block at a time and given back
// all at once when the arena goes, instead of one allocation per record. A record made here is
// counted and destroyed like any other (release runs its destructor when the last reference goes);
// only its memory stays until the arena goes, so the arena must outlive every list that holds one.
class RecordArena {
public:
    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // A new record of type R, holding its one creation reference; null when memory runs out.
    template <typename R> R* create() {
        static_assert(alignof(InArena<R>) <= recordAlignment, "records need no more than pointer alignment");
        static_assert(sizeof(InArena<R>) <= blockSize, "a record fits in one block");
        void* memory = allocate(sizeof(InArena<R>));
        return memory != nullptr ? new (memory) InArena<R> : nullptr;
    }

private:
    // A record whose memory belongs to the arena: destroying it gives nothing back to the system.
    template <typename R> class InArena final : public R {
    public:
        static void operator delete(void*) noexcept {}
    };

    struct BlockDeleter {
        void operator()(void* block) const { ::operator delete(block); }
    };

    static constexpr std::size_t blockSize = 16 * 1024;
    // Records hold pointers and 64-bit numbers at most.
    static constexpr std::size_t recordAlignment = alignof(std::int64_t) > alignof(void*)
                                                       ? alignof(std::int64_t)
                                                       : alignof(void*);

    // Room for size bytes at the arena's alignment; null when a new block cannot be had.
    void* allocate(std::size_t size);

    std::vector<std::unique_ptr<char, BlockDeleter>> blocks_;
    std::size_t used_ = blockSize;
};

} // namespace vostrel
