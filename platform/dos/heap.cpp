// The heap of platform/runtime.h: every block is a DOS memory block of its own (48h), so
// that the screens take what they need from the memory DOS has, beyond the program's data
// segment, and DOS keeps the rest for the command interpreter. A block is named by its
// segment.
#include "platform/dos/dos_platform.h"
#include "platform/runtime.h"

static bool refusing = false;
static uint32_t paragraphsRefused = 0;

// What a shortage is counted from: the largest free block before the heap's first block
// (the one DOS left beside the program, where the memory a user frees arrives: the program
// is loaded lower), and every block asked for since, given or refused, in paragraphs with
// its memory control block. A block given back stays counted: the room it leaves need not
// hold a later, larger one.
static bool measured = false;
static uint32_t freeBeforeHeap = 0;
static uint32_t paragraphsAsked = 0;

static void MeasureFreeMemory() {
  if (measured) return;
  freeBeforeHeap = DosLargestFreeParagraphs();
  measured = true;
}

// A DOS block and its memory control block, in paragraphs.
static uint32_t ParagraphsFor(uint32_t bytes) { return (bytes + 15) / 16 + 1; }

uint16_t DosAllocateMemory(uint16_t paragraphs, uint16_t* largest) {
  uint16_t ax, bx = paragraphs;
  bool failed;
  // 48h allocate memory: BX paragraphs -> AX segment; on failure BX the largest block.
  asm volatile("int $0x21" : "=a"(ax), "+b"(bx), "=@ccc"(failed) : "a"(uint16_t(0x4800)) : "memory");
  if (largest != nullptr) *largest = bx;
  return failed ? 0 : ax;
}

void DosFreeMemory(uint16_t segment) {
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
  MeasureFreeMemory();
  paragraphsAsked += ParagraphsFor(size);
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
  MeasureFreeMemory();
  uint32_t child = 0;
  if (childBytes != 0) {
    // DOS gives the child a copy of our environment, in a block of its own.
    const uint16_t environment = FarReadWord(PspSegment, 0x2C);
    child = ParagraphsFor(childBytes);
    if (environment != 0) child += FarReadWord(uint16_t(environment - 1), 3) + 1;
  }
  const uint32_t largest = DosLargestFreeParagraphs();
  if (!refusing && child <= largest) return 0;
  // Short. The largest block now is no measure of what is missing: the blocks that found no
  // room beside the program may have gone into a free block elsewhere, and once that room
  // is used up, another free block (DOS leaves small ones between resident programs) passes
  // for what is left of it. So all of it is counted against the block measured at first.
  const uint32_t needed = paragraphsAsked + child;
  uint32_t missing = needed > freeBeforeHeap ? needed - freeBeforeHeap : 0;
  // Never less than the refused blocks and the child lack against the largest block now,
  // should memory outside the heap have changed hands since.
  const uint32_t stillNeeded = paragraphsRefused + child;
  if (stillNeeded > largest && stillNeeded - largest > missing) missing = stillNeeded - largest;
  return missing * 16;
}
