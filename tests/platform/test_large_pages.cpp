// Memory in large pages: aligned, zeroed mappings, and vectors that move from
// the heap to such mappings as they grow without losing what they hold.
#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

TEST(LargePages, MappingsAreAlignedZeroedAndWritable)
{
    for (const size_t bytes : {size_t(1), kLargePageBytes, kLargePageBytes + 1, 3 * kLargePageBytes}) {
        for (const bool populate : {false, true}) {
            auto* memory = static_cast<unsigned char*>(MapLargePages(bytes, populate));
            ASSERT_NE(memory, nullptr) << bytes;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % kLargePageBytes, 0u) << bytes;
            // The whole rounded-up size is there, zeroed.
            const size_t usable = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
            EXPECT_EQ(memory[0], 0);
            EXPECT_EQ(memory[usable - 1], 0);
            memory[0] = 1;
            memory[usable - 1] = 2;
            EXPECT_EQ(memory[0] + memory[usable - 1], 3);
            UnmapLargePages(memory, bytes);
        }
    }
}

TEST(LargePages, VectorsKeepTheirContentsAcrossTheSwitchToLargePages)
{
    // From a few bytes on the heap to several large pages and back down.
    LargePageVector<std::uint32_t> numbers;
    for (std::uint32_t i = 0; i < 3'000'000; ++i)
        numbers.push_back(i * 7);
    for (std::uint32_t i = 0; i < numbers.size(); i += 4099)
        ASSERT_EQ(numbers[i], i * 7);
    numbers.resize(10);
    numbers.shrink_to_fit();
    EXPECT_EQ(std::accumulate(numbers.begin(), numbers.end(), std::uint64_t(0)), std::uint64_t(7 * 45));
    LargePageVector<char> copy(1'500'000, 'x');
    LargePageVector<char> other = copy;
    EXPECT_EQ(other, copy);
}
