#include "support/alloc_guard.hpp"

#include <cstdlib>
#include <new>

namespace {
// Volatile: the compiler may assume that the allocation functions touch no
// global of this program and would otherwise keep these in registers.
volatile bool counting = false;
volatile long allocations = 0;
}  // namespace

// GCC cannot see that the replaced new and delete belong together once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (counting) allocations = allocations + 1;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vorta::test {

AllocationCount::AllocationCount() {
    allocations = 0;
    counting = true;
}
AllocationCount::~AllocationCount() { counting = false; }
long AllocationCount::count() const { return allocations; }

}  // namespace vorta::test
