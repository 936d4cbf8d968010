#include "core/large_pages.hpp"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vorta {

#if defined(__linux__)

namespace {

constexpr std::size_t SMALL_PAGE_BYTES = 4096;

std::size_t whole_small_pages(std::size_t bytes) {
    return (bytes + SMALL_PAGE_BYTES - 1) / SMALL_PAGE_BYTES * SMALL_PAGE_BYTES;
}

}  // namespace

void* map_large_block(std::size_t bytes) {
    // Room for the block and one large page more, of which the part before the
    // first boundary and after the block is given back at once. The block's
    // last, partial large page stays on small pages: nothing beyond what the
    // table holds is made resident.
    const std::size_t length = whole_small_pages(bytes);
    const std::size_t span = length + LARGE_PAGE_BYTES;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + LARGE_PAGE_BYTES - 1) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES;
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + length, span_end = start + span;
    if (span_end > end) ::munmap(reinterpret_cast<void*>(end), span_end - end);
    void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    ::madvise(block, length, MADV_HUGEPAGE);  // a hint: without large pages the block works as well
#endif
    return block;
}

void unmap_large_block(void* p, std::size_t bytes) noexcept { ::munmap(p, whole_small_pages(bytes)); }

#else

void* map_large_block(std::size_t bytes) {
    void* p = std::calloc(1, bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void unmap_large_block(void* p, std::size_t) noexcept { std::free(p); }

#endif

}  // namespace vorta
