#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

size_t RoundUp(size_t bytes)
{
    return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}

} // namespace

void* MapLargePages(size_t bytes, bool populate)
{
    bytes = RoundUp(bytes);
    if (bytes == 0 || bytes > size_t(-1) - kLargePageBytes)
        return nullptr;
    // One large page more than asked, so that a boundary falls inside; the
    // rest goes back at once.
    const size_t mapped = bytes + kLargePageBytes;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePageBytes - 1) & ~std::uintptr_t(kLargePageBytes - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + bytes)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    void* memory = reinterpret_cast<void*>(aligned);
    // Both are hints: a kernel without large pages gives small ones, and one
    // that cannot populate brings pages in on first use.
#ifdef MADV_HUGEPAGE
    ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    if (populate)
        ::madvise(memory, bytes, MADV_POPULATE_WRITE);
#else
    (void)populate;
#endif
    return memory;
}

void UnmapLargePages(void* memory, size_t bytes)
{
    if (memory)
        ::munmap(memory, RoundUp(bytes));
}
