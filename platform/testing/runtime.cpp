// The run-time library's heap, with a limit so that a test can exhaust it, and the
// run-time error, which ends the TestRun.
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/runtime.h"
#include "platform/testing/test_platform.h"
#include "platform/testing/test_state.h"

namespace {

constexpr uint32_t LiveMagic = 0x48454150;  // "HEAP"

struct alignas(16) BlockHeader {
  BlockHeader* previous;
  BlockHeader* next;
  uint32_t size;
  uint32_t magic;
};

BlockHeader* liveBlocks = nullptr;
int blocksInUse = 0;
uint32_t bytesInUse = 0;
uint32_t limit = UINT32_MAX;

StopHandler stopHandler = nullptr;

}  // namespace

void ResetTestHeap() {
  while (liveBlocks != nullptr) {
    BlockHeader* next = liveBlocks->next;
    liveBlocks->magic = 0;
    free(liveBlocks);
    liveBlocks = next;
  }
  blocksInUse = 0;
  bytesInUse = 0;
  limit = UINT32_MAX;
}

void* HeapAllocate(uint16_t size) {
  if (bytesInUse + size > limit) return nullptr;
  auto* header = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader) + size));
  if (header == nullptr) return nullptr;
  header->previous = nullptr;
  header->next = liveBlocks;
  header->size = size;
  header->magic = LiveMagic;
  if (liveBlocks != nullptr) liveBlocks->previous = header;
  liveBlocks = header;
  ++blocksInUse;
  bytesInUse += size;
  return header + 1;
}

void HeapFree(void* block) {
  if (block == nullptr) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  if (header->magic != LiveMagic) {
    fprintf(stderr, "test platform: HeapFree of a block that is not in use\n");
    abort();
  }
  header->magic = 0;
  if (header->previous != nullptr) header->previous->next = header->next;
  else liveBlocks = header->next;
  if (header->next != nullptr) header->next->previous = header->previous;
  --blocksInUse;
  bytesInUse -= header->size;
  free(header);
}

void RuntimeError(const char* message) {
  RecordRuntimeError(message);
  EndTestRun(2);
}

void TestSetHeapLimit(uint32_t bytes) { limit = bytes; }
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
    EndTestRun(4);
  }
  RecordExitCode(exitCode);
  EndTestRun(1);
}
