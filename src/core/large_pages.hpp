// Storage for the large tables of a run on large pages where the system offers
// them. The molecule store, the cell records and the sums are read at scattered
// places at every step: on pages of 4 kB their addresses overflow the
// processor's address cache, and every miss costs a walk of the page tables.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace vorta {

// The size of a large page [bytes] (x86-64 and most other 64-bit systems); a
// block of storage this long or longer starts on such a boundary.
inline constexpr std::size_t LARGE_PAGE_BYTES = std::size_t{2} << 20;

// A block of at least LARGE_PAGE_BYTES, zeroed, starting on a large-page
// boundary and marked for large pages (on systems other than Linux, ordinary
// zeroed storage); released by unmap_large_block with the same size. Throws
// std::bad_alloc when the system has no room.
void* map_large_block(std::size_t bytes);
void unmap_large_block(void* p, std::size_t bytes) noexcept;

// Whether large blocks are mapped as above: not in a build with the address
// sanitizer, which checks only the accesses to storage that it allocated.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool MAP_LARGE_TABLES = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool MAP_LARGE_TABLES = false;
#else
inline constexpr bool MAP_LARGE_TABLES = true;
#endif
#else
inline constexpr bool MAP_LARGE_TABLES = true;
#endif

// The allocator of the tables: large blocks as above, small ones as usual.
template <class T>
struct TableAllocator {
    using value_type = T;
    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) noexcept {}  // NOLINT: rebinding, as allocators do

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (MAP_LARGE_TABLES && bytes >= LARGE_PAGE_BYTES) return static_cast<T*>(map_large_block(bytes));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (MAP_LARGE_TABLES && bytes >= LARGE_PAGE_BYTES) unmap_large_block(p, bytes);
        else std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const TableAllocator<U>&) const noexcept { return true; }
};

}  // namespace vorta
