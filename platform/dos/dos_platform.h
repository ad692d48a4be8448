#pragma once
// What the DOS platform's own files share: far memory access, the program segment prefix,
// the heap's start-up. Not part of the seam; the core never includes it.
#include <stdint.h>

// The segment of our program segment prefix, set by the start-up before anything else runs.
extern uint16_t PspSegment;

// One byte or word at segment:offset, through FS so that DS, ES and SS stay the data
// segment the compiled code relies on.
static inline uint8_t FarReadByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(uint32_t(offset))
               : "memory");
  return value;
}

static inline void FarWriteByte(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(uint32_t(offset)), "q"(value)
               : "memory");
}

static inline uint16_t FarReadWord(uint16_t segment, uint16_t offset) {
  return uint16_t(FarReadByte(segment, offset) | FarReadByte(segment, uint16_t(offset + 1)) << 8);
}

static inline void FarWriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  FarWriteByte(segment, offset, uint8_t(value));
  FarWriteByte(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

static inline uint16_t CodeSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

static inline uint16_t DataSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// A near pointer of the data segment as the 16-bit offset DOS takes.
static inline uint16_t NearOffset(const void* pointer) {
  return uint16_t(reinterpret_cast<uintptr_t>(pointer));
}

// 4Ah: resizes the memory block at segment to paragraphs; 0 or the DOS error.
uint16_t DosResizeMemory(uint16_t segment, uint16_t paragraphs);
// 30h: the DOS major version.
uint8_t DosMajorVersion();
// 40h on handle 2, the whole text up to its NUL.
void DosWriteError(const char* text);

// The video mode and cursor shape found before the core's start-up, given back when the
// program stops with a run-time error.
void RememberDisplay();
void GiveBackDisplay();

// The heap between begin and end (both 4-byte aligned). HeapAllocate and HeapFree of
// platform/runtime.h work on it.
void StartHeap(uint8_t* begin, uint8_t* end);
