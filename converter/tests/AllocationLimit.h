#pragma once

namespace vostrel::test {

// While one lives, the test binary's allocations after the first `allowed` ones throw
// std::bad_alloc (once; the limit is lifted by the failure or by the destructor).
class AllocationLimit {
public:
    explicit AllocationLimit(int allowed);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

} // namespace vostrel::test
