#include "testsupport/AllocationFailures.h"

#include <gtest/gtest.h>

#include <new>

namespace testsupport {
namespace {

// Whether one allocation of the form succeeded (the memory is freed at once).
bool allocates(AllocationForm form) {
    void* memory = nullptr;
    if (form == AllocationForm::nothrow) {
        memory = ::operator new(16, std::nothrow);
    } else {
        try {
            memory = ::operator new(16);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    ::operator delete(memory);
    return memory != nullptr;
}

TEST(AllocationFailures, FollowTheScriptForOneFormOnly) {
    struct Case {
        AllocationForm form;
        AllocationForm other;
    };
    for (const Case c : {Case{AllocationForm::throwing, AllocationForm::nothrow},
                         Case{AllocationForm::nothrow, AllocationForm::throwing}}) {
        AllocationFailures failures(c.form, 1, 2);
        EXPECT_TRUE(allocates(c.form)) << "the first one succeeds";
        EXPECT_TRUE(allocates(c.other));
        EXPECT_FALSE(allocates(c.form));
        EXPECT_TRUE(allocates(c.other));
        EXPECT_FALSE(allocates(c.form));
        EXPECT_TRUE(allocates(c.form)) << "after the failing ones";
        EXPECT_EQ(failures.refused(), 2);
    }
}

TEST(AllocationFailures, EndWithTheirLife) {
    {
        AllocationFailures failures(AllocationForm::throwing, 0, 5);
        EXPECT_FALSE(allocates(AllocationForm::throwing));
        EXPECT_EQ(failures.refused(), 1);
    }
    EXPECT_TRUE(allocates(AllocationForm::throwing));
    EXPECT_TRUE(allocates(AllocationForm::nothrow));
}

} // namespace
} // namespace testsupport
