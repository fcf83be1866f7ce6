#pragma once

namespace testsupport {

// The two forms of operator new that code under test may use.
enum class AllocationForm {
    throwing, // failure throws std::bad_alloc
    nothrow,  // failure returns null
};

// While one lives, the process's allocations of one form follow a script: the first `succeeding`
// ones succeed, the next `failing` ones fail, later ones succeed again. Allocations of the other
// form are not touched. A test binary that uses it links GuidoConv::allocation_failures, which
// replaces the process's operator new and delete.
class AllocationFailures {
public:
    AllocationFailures(AllocationForm form, int succeeding, int failing);
    ~AllocationFailures();
    AllocationFailures(const AllocationFailures&) = delete;
    AllocationFailures& operator=(const AllocationFailures&) = delete;

    // Number of allocations that the script made fail so far.
    int refused() const;
};

} // namespace testsupport
