#include <gtest/gtest.h>

#include <cstring>

#include "platform/dos/dos_platform.h"
#include "platform/runtime.h"

namespace {

// A heap of 1 KB with a sentinel behind it, so that a block written to its full size
// shows any overlap or overrun.
struct HeapFixture : ::testing::Test {
  alignas(4) uint8_t memory[1024 + 16];
  void SetUp() override {
    std::memset(memory, 0xEE, sizeof memory);
    StartHeap(memory, memory + 1024);
  }
  bool SentinelIntact() const {
    for (size_t i = 1024; i < sizeof memory; ++i) {
      if (memory[i] != 0xEE) return false;
    }
    return true;
  }
};

TEST_F(HeapFixture, BlocksAreDisjointAndInsideTheHeap) {
  uint8_t* blocks[6];
  const uint16_t sizes[6] = {1, 3, 100, 0, 250, 37};
  for (int i = 0; i < 6; ++i) {
    blocks[i] = static_cast<uint8_t*>(HeapAllocate(sizes[i]));
    ASSERT_NE(blocks[i], nullptr) << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 4, 0u);
    std::memset(blocks[i], i, sizes[i]);
  }
  for (int i = 0; i < 6; ++i) {
    for (uint16_t j = 0; j < sizes[i]; ++j) ASSERT_EQ(blocks[i][j], i) << i;
  }
  EXPECT_TRUE(SentinelIntact());
}

TEST_F(HeapFixture, ExhaustionAnswersNullAndFreedSpaceIsUsedAgain) {
  void* a = HeapAllocate(500);
  void* b = HeapAllocate(400);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(HeapAllocate(200), nullptr);
  EXPECT_EQ(HeapAllocate(0xFFFF), nullptr);
  HeapFree(a);
  HeapFree(b);
  // Two freed neighbours are joined into one block again.
  void* whole = HeapAllocate(1000);
  ASSERT_NE(whole, nullptr);
  std::memset(whole, 0x55, 1000);
  EXPECT_TRUE(SentinelIntact());
}

TEST_F(HeapFixture, ForeignAndNullPointersAreIgnored) {
  void* a = HeapAllocate(100);
  HeapFree(nullptr);
  HeapFree(memory + 2000);
  HeapFree(memory);
  void* b = HeapAllocate(100);
  EXPECT_NE(a, b);
  EXPECT_NE(b, nullptr);
}

TEST(Heap, TooSmallARegionGivesNothing) {
  alignas(4) uint8_t memory[4];
  StartHeap(memory, memory + 4);
  EXPECT_EQ(HeapAllocate(0), nullptr);
}

}  // namespace
