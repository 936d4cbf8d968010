// The allocation guard: this test program's global allocation functions count
// the allocations made while an AllocationCount lives, so that a test can
// require that a hot path allocates nothing.
#pragma once

namespace vorta::test {

class AllocationCount {
public:
    AllocationCount();   // counts from zero
    ~AllocationCount();  // stops counting
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    long count() const;  // allocations so far
};

}  // namespace vorta::test
