#pragma once

namespace kelvane::test {

// While alive, makes the nothrow allocations of the process (the plug-in's only kind) follow a
// script: the first `succeeding` ones succeed, the next `failing` ones return null, later ones
// succeed again.
class AllocationFailures {
public:
    AllocationFailures(int succeeding, int failing);
    ~AllocationFailures();
    AllocationFailures(const AllocationFailures&) = delete;
    AllocationFailures& operator=(const AllocationFailures&) = delete;

    // Number of nothrow allocations that were refused so far.
    int refused() const;
};

} // namespace kelvane::test
