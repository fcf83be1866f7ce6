#include "testsupport/AllocationFailures.h"

#include <cstdlib>
#include <new>

namespace testsupport {

namespace {

struct Script {
    bool active = false;
    AllocationForm form = AllocationForm::throwing;
    int toSucceed = 0;
    int toFail = 0;
    int refused = 0;
};

Script script;

bool refuseNext(AllocationForm form) {
    if (!script.active || script.form != form)
        return false;
    if (script.toSucceed > 0) {
        --script.toSucceed;
        return false;
    }
    if (script.toFail > 0) {
        --script.toFail;
        ++script.refused;
        return true;
    }
    return false;
}

void* allocate(std::size_t size) {
    return std::malloc(size != 0 ? size : 1);
}

} // namespace

AllocationFailures::AllocationFailures(AllocationForm form, int succeeding, int failing) {
    script = Script{true, form, succeeding, failing, 0};
}

AllocationFailures::~AllocationFailures() {
    script.active = false;
}

int AllocationFailures::refused() const {
    return script.refused;
}

} // namespace testsupport

using testsupport::AllocationForm;

// Every form of operator new and delete is replaced, so that every block comes from malloc and goes
// back with free, and the array forms follow the script as the single ones do, in every build.
namespace {

void* allocateOrThrow(std::size_t size) {
    if (testsupport::refuseNext(AllocationForm::throwing))
        throw std::bad_alloc();
    if (void* memory = testsupport::allocate(size))
        return memory;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) {
    if (testsupport::refuseNext(AllocationForm::nothrow))
        return nullptr;
    return testsupport::allocate(size);
}

} // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
