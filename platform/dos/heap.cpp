// The heap of platform/runtime.h: first fit over one region, blocks laid end to end, each
// behind a 4-byte header holding its size (header included, a multiple of 4) and, in bit
// 0, whether it is in use. Free neighbours are joined when an allocation walks over them.
#include "platform/dos/dos_platform.h"
#include "platform/runtime.h"

static constexpr uint32_t HeaderSize = 4;
static constexpr uint32_t InUse = 1;

static uint8_t* heapBegin;
static uint8_t* heapEnd;

static uint32_t& Header(uint8_t* block) { return *reinterpret_cast<uint32_t*>(block); }

void StartHeap(uint8_t* begin, uint8_t* end) {
  heapBegin = begin;
  heapEnd = begin;
  if (end - begin < static_cast<ptrdiff_t>(2 * HeaderSize)) return;
  heapEnd = begin + ((end - begin) & ~ptrdiff_t(3));
  Header(heapBegin) = uint32_t(heapEnd - heapBegin);
}

void* HeapAllocate(uint16_t size) {
  uint32_t needed = (uint32_t(size) + HeaderSize + 3) & ~uint32_t(3);
  for (uint8_t* block = heapBegin; block < heapEnd; block += Header(block) & ~InUse) {
    if (Header(block) & InUse) continue;
    uint8_t* next = block + Header(block);
    while (next < heapEnd && !(Header(next) & InUse)) {
      Header(block) += Header(next);
      next = block + Header(block);
    }
    uint32_t available = Header(block);
    if (available < needed) continue;
    if (available - needed >= 2 * HeaderSize) {
      Header(block + needed) = available - needed;
      Header(block) = needed;
    }
    Header(block) |= InUse;
    return block + HeaderSize;
  }
  return nullptr;
}

void HeapFree(void* pointer) {
  uint8_t* block = static_cast<uint8_t*>(pointer);
  // Anything not handed out by HeapAllocate is left alone rather than corrupting the heap.
  if (block == nullptr || block < heapBegin + HeaderSize || block >= heapEnd) return;
  block -= HeaderSize;
  if (Header(block) & InUse) Header(block) &= ~InUse;
}
