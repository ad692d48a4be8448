// The heap of platform/runtime.h: every block is a DOS memory block of its own (48h), so
// that the screens take what they need from the memory DOS has, beyond the program's data
// segment, and DOS keeps the rest for the command interpreter. A block is named by its
// segment.
#include "platform/dos/dos_platform.h"
#include "platform/runtime.h"

static bool refusing = false;
static uint32_t paragraphsRefused = 0;

// A DOS block and its memory control block, in paragraphs.
static uint32_t ParagraphsFor(uint32_t bytes) { return (bytes + 15) / 16 + 1; }

static uint16_t DosAllocateMemory(uint16_t paragraphs, uint16_t* largest) {
  uint16_t ax, bx = paragraphs;
  bool failed;
  // 48h allocate memory: BX paragraphs -> AX segment; on failure BX the largest block.
  asm volatile("int $0x21" : "=a"(ax), "+b"(bx), "=@ccc"(failed) : "a"(uint16_t(0x4800)) : "memory");
  if (largest != nullptr) *largest = bx;
  return failed ? 0 : ax;
}

static void DosFreeMemory(uint16_t segment) {
  uint16_t ax = 0x4900;
  // 49h free memory: ES the block. ES is put back at once.
  asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax)
               : "r"(segment)
               : "cc", "memory");
}

uint16_t DosLargestFreeParagraphs() {
  uint16_t largest = 0;
  uint16_t segment = DosAllocateMemory(0xFFFF, &largest);
  // No DOS has a block of 0FFFFh paragraphs to give; should one, it goes back at once.
  if (segment != 0) {
    DosFreeMemory(segment);
    return 0xFFFF;
  }
  return largest;
}

HeapBlock HeapAllocate(uint16_t size) {
  const uint16_t paragraphs = uint16_t((uint32_t(size) + 15) / 16);
  uint16_t segment = refusing ? 0 : DosAllocateMemory(paragraphs != 0 ? paragraphs : 1, nullptr);
  if (segment == 0) {
    refusing = true;
    paragraphsRefused += ParagraphsFor(size);
  }
  return segment;
}

void HeapFree(HeapBlock block) {
  if (block != NoHeapBlock) DosFreeMemory(uint16_t(block));
}

void HeapWrite(HeapBlock block, uint16_t offset, const void* bytes, uint16_t count) {
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  for (uint16_t i = 0; i < count; ++i) FarWriteByte(uint16_t(block), uint16_t(offset + i), from[i]);
}

void HeapRead(HeapBlock block, uint16_t offset, void* bytes, uint16_t count) {
  uint8_t* to = static_cast<uint8_t*>(bytes);
  for (uint16_t i = 0; i < count; ++i) to[i] = FarReadByte(uint16_t(block), uint16_t(offset + i));
}

uint32_t MemoryMissing(uint32_t childBytes) {
  uint32_t needed = paragraphsRefused;
  if (childBytes != 0) {
    // DOS gives the child a copy of our environment, in a block of its own.
    const uint16_t environment = FarReadWord(PspSegment, 0x2C);
    needed += ParagraphsFor(childBytes);
    if (environment != 0) needed += FarReadWord(uint16_t(environment - 1), 3) + 1;
  }
  const uint32_t largest = DosLargestFreeParagraphs();
  return needed > largest ? (needed - largest) * 16 : 0;
}
