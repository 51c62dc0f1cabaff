#include "GrowableBuffer.h"
#include "FailingAllocator.h"
#include "PointerList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct GrowthCase
{
    int32_t granularity;
    int32_t firstSize;
    int32_t expectedCapacity;
};

class FirstGrowth : public testing::TestWithParam<GrowthCase>
{
};

TEST_P(FirstGrowth, AllocatesTheCapacityOfTheGrowthRule)
{
    const GrowthCase c = GetParam();
    GrowableBuffer buffer(c.granularity);
    ASSERT_NE(buffer.Resize(c.firstSize), nullptr);
    EXPECT_EQ(buffer.Size(), c.firstSize);
    EXPECT_EQ(buffer.Capacity(), c.expectedCapacity);
}

INSTANTIATE_TEST_SUITE_P(GrowableBuffer, FirstGrowth,
                         testing::Values(GrowthCase{4096, 1, 4000}, GrowthCase{4096, 8, 4000},
                                         GrowthCase{4096, 3999, 4000},
                                         // n + 4096 + 96 reaches the next page at 4000 itself
                                         GrowthCase{4096, 4000, 8096}, GrowthCase{4096, 4001, 8096},
                                         GrowthCase{4096, 8095, 8096}, GrowthCase{4096, 8192, 12192},
                                         // half the size again, in whole pages, at most 4 MiB
                                         GrowthCase{4096, 100000, 147360},
                                         GrowthCase{4096, 20000000, 24190880}, GrowthCase{128, 10, 138},
                                         GrowthCase{128, 300, 450}, GrowthCase{128, 100, 228}));

TEST(GrowableBuffer, GrowsInPlaceUntilTheCapacityIsExceeded)
{
    GrowableBuffer buffer;
    buffer.Resize(8);
    void* block = buffer.Resize(4000);
    EXPECT_EQ(buffer.Capacity(), 4000);
    std::memset(block, 0x5A, 4000);
    EXPECT_EQ(buffer.Resize(4000), block) << "same size: nothing changes";

    auto* bytes = static_cast<unsigned char*>(buffer.Resize(4001));
    EXPECT_EQ(buffer.Capacity(), 8096);
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[3999], 0x5A) << "contents survive the move";
}

TEST(GrowableBuffer, PointerListGrowsThroughTheWorkedCapacities)
{
    PointerList<int> list;
    GrowableBuffer shadow; // the same growth done on a bare buffer, to read its capacity
    std::vector<int32_t> capacities;
    int item = 0;
    for (int i = 0; i < 2000; ++i)
    {
        ASSERT_TRUE(list.Add(&item));
        shadow.Resize((i + 1) * static_cast<int32_t>(sizeof(int*)), false);
        if (capacities.empty() || capacities.back() != shadow.Capacity())
            capacities.push_back(shadow.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{4000, 8096, 12192, 16288}));
    EXPECT_EQ(list.Count(), 2000);
}

struct ShrinkCase
{
    int32_t capacity; // reached by a first growth to `fill`
    int32_t fill;
    int32_t newSize;
    int32_t expectedCapacity;
};

class Shrink : public testing::TestWithParam<ShrinkCase>
{
};

TEST_P(Shrink, ReleasesOnlyBelowHalfAndFourGranularities)
{
    const ShrinkCase c = GetParam();
    GrowableBuffer buffer;
    buffer.Resize(c.fill);
    ASSERT_EQ(buffer.Capacity(), c.capacity);
    buffer.Resize(c.newSize, true);
    EXPECT_EQ(buffer.Capacity(), c.expectedCapacity);
    EXPECT_EQ(buffer.Size(), c.newSize < 0 ? 0 : c.newSize);
}

// Capacities reached by a first growth to `fill`. Blocks up to 16383 bytes go only at size 0;
// a 94112-byte block is reallocated below half its capacity (47056) and not at it.
INSTANTIATE_TEST_SUITE_P(GrowableBuffer, Shrink,
                         testing::Values(ShrinkCase{4000, 3000, 1, 4000}, ShrinkCase{4000, 3000, 0, 0},
                                         ShrinkCase{4000, 3000, -5, 0}, ShrinkCase{16288, 12200, 1, 16288},
                                         ShrinkCase{16288, 12200, 0, 0}, ShrinkCase{24480, 16400, 100, 4000},
                                         ShrinkCase{94112, 65500, 47056, 94112},
                                         ShrinkCase{94112, 65500, 47055, 65440}));

TEST(GrowableBuffer, NoShrinkKeepsTheBlock)
{
    GrowableBuffer buffer;
    void* block = buffer.Resize(60000);
    const int32_t capacity = buffer.Capacity();
    EXPECT_EQ(buffer.Resize(10, false), block);
    EXPECT_EQ(buffer.Capacity(), capacity);
    EXPECT_EQ(buffer.Resize(0, false), nullptr) << "an empty buffer yields no data";
    EXPECT_EQ(buffer.Capacity(), capacity) << "even though the block is still there";
}

TEST(GrowableBuffer, ResizeZeroedClearsOnlyTheNewBytes)
{
    GrowableBuffer buffer;
    auto* bytes = static_cast<unsigned char*>(buffer.Resize(10));
    std::memset(bytes, 0xFF, 10);
    EXPECT_EQ(buffer.ResizeZeroed(20), 10);
    bytes = static_cast<unsigned char*>(buffer.Data());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[i], 0xFF) << i;
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    bytes[15] = 7;
    EXPECT_EQ(buffer.ResizeZeroed(10), 20);
    EXPECT_EQ(buffer.Size(), 10);
    EXPECT_EQ(bytes[9], 0xFF);
}

TEST(GrowableBuffer, AllocationFailureLeavesTheBufferUnchanged)
{
    GrowableBuffer buffer;
    auto* block = static_cast<unsigned char*>(buffer.Resize(100));
    block[0] = 42;
    {
        FailingAllocator fail;
        EXPECT_EQ(buffer.Resize(5000), block) << "the old data comes back";
        EXPECT_EQ(buffer.Size(), 100);
        EXPECT_EQ(buffer.Capacity(), 4000);
        EXPECT_EQ(buffer.ResizeZeroed(9000), 100);
        EXPECT_EQ(buffer.Size(), 100) << "a failed growth zeroes nothing";
        EXPECT_EQ(buffer.Resize(3000), block) << "growth within the capacity needs no heap";
        EXPECT_EQ(buffer.Size(), 3000);

        GrowableBuffer fresh;
        EXPECT_EQ(fresh.Resize(10), nullptr);
        EXPECT_EQ(fresh.Size(), 0);
    }
    EXPECT_EQ(block[0], 42);
}

TEST(GrowableBuffer, SizesBeyondThe32BitRangeAreRefused)
{
    GrowableBuffer buffer;
    buffer.Resize(16);
    EXPECT_NE(buffer.Resize(0x7FFFFFF0), nullptr);
    EXPECT_EQ(buffer.Size(), 16) << "capacity would overflow: treated as no memory";
}

TEST(PointerList, GetOutsideTheRangeIsNone)
{
    PointerList<int> list;
    int a = 1;
    int b = 2;
    EXPECT_EQ(list.Get(0), nullptr);
    ASSERT_TRUE(list.Add(&a));
    ASSERT_TRUE(list.InsertFirst(&b));
    EXPECT_EQ(list.Get(0), &b);
    EXPECT_EQ(list.Get(1), &a);
    EXPECT_EQ(list.Get(-1), nullptr);
    EXPECT_EQ(list.Get(2), nullptr);
    list.Empty(false);
    EXPECT_EQ(list.Count(), 0);
    list.Empty(true); // on an empty list: nothing
}

struct Tracked
{
    explicit Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
    ~Tracked() { log->push_back(id); }
    std::vector<int>* log;
    int id;
};

TEST(PointerList, EmptyDestroysLastItemFirst)
{
    std::vector<int> destroyed;
    PointerList<Tracked> list;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(list.Add(new Tracked(&destroyed, i)));
    list.Empty(true);
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(list.Count(), 0);
}

TEST(PointerList, AddAndInsertFirstReportFailureWhenTheListCannotGrow)
{
    PointerList<int> list;
    int a = 1;
    int b = 2;
    ASSERT_TRUE(list.Add(&a));
    // Fill the first block exactly (4000 bytes), so the next item needs a new one.
    const int32_t perBlock = 4000 / static_cast<int32_t>(sizeof(int*));
    while (list.Count() < perBlock)
        ASSERT_TRUE(list.Add(&a));
    FailingAllocator fail;
    EXPECT_FALSE(list.Add(&b));
    EXPECT_FALSE(list.InsertFirst(&b));
    EXPECT_EQ(list.Count(), perBlock);
    EXPECT_EQ(list.Get(0), &a);
    EXPECT_EQ(list.Get(perBlock - 1), &a);
}
} // namespace
