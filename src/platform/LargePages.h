#pragma once
// Memory that the kernel may back with large (2 MB) pages, for the big arrays a
// large folder fills in one go. Memory the process has never touched comes in
// one 4 KB page at a time, each a trip into the kernel (on a virtual machine
// about ten microseconds): filling a few megabytes that way costs more than the
// work done in them. A large page comes in at once. Where the kernel has no
// large pages this is ordinary memory.
#include <cstddef>
#include <new>
#include <vector>

// Bytes of one large page; mappings are aligned to it and rounded up to it.
constexpr size_t kLargePageBytes = size_t(2) << 20;

// Maps bytes (rounded up to kLargePageBytes) of zeroed memory aligned to a
// large page; populate: bring it all in now rather than on first use. Null
// when there is no memory left.
void* MapLargePages(size_t bytes, bool populate);
// Gives back what MapLargePages(bytes, ...) returned.
void UnmapLargePages(void* memory, size_t bytes);

// An allocator for vectors that grow to megabytes: blocks of at least
// kLargePageBytes / 2 come from MapLargePages, smaller ones from the heap.
template <typename T> struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U>&) noexcept { }

    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (!IsLarge(bytes))
            return static_cast<T*>(::operator new(bytes));
        void* memory = MapLargePages(bytes, false);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (IsLarge(bytes))
            UnmapLargePages(p, bytes);
        else
            ::operator delete(p);
    }
    template <typename U> bool operator==(const LargePageAllocator<U>&) const noexcept { return true; }

private:
    static bool IsLarge(size_t bytes) { return bytes >= kLargePageBytes / 2; }
};

template <typename T> using LargePageVector = std::vector<T, LargePageAllocator<T>>;
