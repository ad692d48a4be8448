// The run-time library's heap, with a limit so that a test can exhaust it, and the
// run-time error, which ends the TestRun.
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/runtime.h"
#include "platform/testing/test_platform.h"
#include "platform/testing/test_state.h"

namespace {

constexpr uint32_t LiveMagic = 0x48454150;  // "HEAP"

// Sits directly before the caller's bytes. The alignment makes its size a multiple of 16, so the
// bytes behind it are aligned as well as the header is.
struct alignas(16) BlockHeader {
  BlockHeader* previous;
  BlockHeader* next;
  uint32_t size;
  uint32_t magic;
};

// The blocks not yet given back, newest first. A run left by longjmp may leave blocks behind;
// ResetTestHeap finds them here.
BlockHeader* liveBlocks = nullptr;
int blocksInUse = 0;
uint32_t bytesInUse = 0;
uint32_t limit = UINT32_MAX;
bool refusing = false;
uint32_t bytesRefused = 0;
uint32_t programMemory = UINT32_MAX;

StopHandler stopHandler = nullptr;

}  // namespace

void ResetTestHeap() {
  while (liveBlocks != nullptr) {
    // Read before free, as the header goes with the block.
    BlockHeader* next = liveBlocks->next;
    liveBlocks->magic = 0;
    free(liveBlocks);
    liveBlocks = next;
  }
  blocksInUse = 0;
  bytesInUse = 0;
  limit = UINT32_MAX;
  refusing = false;
  bytesRefused = 0;
  programMemory = UINT32_MAX;
}

// The block must not be NoHeapBlock, which has no header in front of it.
static BlockHeader* HeaderOf(HeapBlock block) {
  BlockHeader* header = reinterpret_cast<BlockHeader*>(block) - 1;
  if (header->magic != LiveMagic) {
    fprintf(stderr, "test platform: a heap block that is not in use\n");
    abort();
  }
  return header;
}

HeapBlock HeapAllocate(uint16_t size) {
  // One refusal holds until ResetTestHeap, whatever is freed: with a limit of 1000 and 800 in use,
  // a request for 300 is refused, then one for 50 too although it would fit, and bytesRefused is
  // 350.
  if (refusing || bytesInUse + size > limit) {
    refusing = true;
    bytesRefused += size;
    return NoHeapBlock;
  }
  auto* header = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader) + size));
  // A shortage on the host is not the limit under test, so it stops the run instead of counting as
  // a refusal.
  if (header == nullptr) abort();
  header->previous = nullptr;
  header->next = liveBlocks;
  header->size = size;
  header->magic = LiveMagic;
  if (liveBlocks != nullptr) liveBlocks->previous = header;
  liveBlocks = header;
  ++blocksInUse;
  bytesInUse += size;
  return reinterpret_cast<HeapBlock>(header + 1);
}

void HeapFree(HeapBlock block) {
  if (block == NoHeapBlock) return;
  BlockHeader* header = HeaderOf(block);
  header->magic = 0;
  if (header->previous != nullptr) header->previous->next = header->next;
  else liveBlocks = header->next;
  if (header->next != nullptr) header->next->previous = header->previous;
  --blocksInUse;
  bytesInUse -= header->size;
  free(header);
}

// A copy that would pass the block's end is a fault of the caller: the run stops at once.
static uint8_t* BytesOf(HeapBlock block, uint16_t offset, uint16_t count) {
  BlockHeader* header = HeaderOf(block);
  // Added in 32 bits, so offset 65535 with count 2 is 65537 and does not wrap to 1.
  if (uint32_t(offset) + count > header->size) {
    fprintf(stderr, "test platform: a copy past the end of a heap block\n");
    abort();
  }
  return reinterpret_cast<uint8_t*>(header + 1) + offset;
}

void HeapWrite(HeapBlock block, uint16_t offset, const void* bytes, uint16_t count) {
  memcpy(BytesOf(block, offset, count), bytes, count);
}

void HeapRead(HeapBlock block, uint16_t offset, void* bytes, uint16_t count) {
  memcpy(bytes, BytesOf(block, offset, count), count);
}

uint32_t MemoryMissing(uint32_t childBytes) {
  // The comparison keeps the difference from going below 0. With 350 bytes refused, 40000 of
  // program memory and a child of 50000 the answer is 10350.
  return bytesRefused + (childBytes > programMemory ? childBytes - programMemory : 0);
}

void RuntimeError(const char* message) {
  RecordRuntimeError(message);
  EndTestRun(2);
}

// Blocks already in use stay, even beyond the new limit; it is compared at the next request.
void TestSetHeapLimit(uint32_t bytes) { limit = bytes; }
void TestSetProgramMemory(uint32_t bytes) { programMemory = bytes; }
int TestHeapBlocksInUse() { return blocksInUse; }
uint32_t TestHeapBytesInUse() { return bytesInUse; }

void SetStopHandler(StopHandler handler) { stopHandler = handler; }

void ResetTestStopHandler() { stopHandler = nullptr; }

void ServeStopRequest(uint8_t exitCode) {
  if (stopHandler != nullptr) {
    // A second request while the handler runs ends the run as without one.
    StopHandler handler = stopHandler;
    stopHandler = nullptr;
    handler(exitCode);
    // Reached only when the handler returns; one that calls DosExit leaves through longjmp with
    // ending 1. The mouse exit hook does not run for ending 4.
    EndTestRun(4);
  }
  RecordExitCode(exitCode);
  EndTestRun(1);
}
