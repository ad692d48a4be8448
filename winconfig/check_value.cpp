#include "winconfig/check_value.h"

constexpr uint32_t Polynomial = 0xEDB88320;

// Bit by bit rather than by a table: the files checked are small, and a table would take
// 1 KB of the DOS program's data segment.
uint32_t AddToCheckValue(uint32_t running, uint8_t byte) {
  running ^= byte;
  for (uint8_t bit = 0; bit < 8; ++bit) {
    running = (running & 1) != 0 ? (running >> 1) ^ Polynomial : running >> 1;
  }
  return running;
}

uint32_t AddTextToCheckValue(uint32_t running, const char* text, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    running = AddToCheckValue(running, static_cast<uint8_t>(text[i]));
  }
  return running;
}

uint32_t CheckValueOf(uint32_t running) { return running ^ 0xFFFFFFFF; }
