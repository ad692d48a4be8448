#pragma once
// A check value over bytes: the CRC-32 of the common reflected form (polynomial EDB88320h),
// so that a file of saved values can be checked by any tool that knows that CRC.
#include <stdint.h>

// The value to start from, before any byte.
constexpr uint32_t CheckValueStart = 0xFFFFFFFF;

// The running value after one more byte.
uint32_t AddToCheckValue(uint32_t running, uint8_t byte);
// The running value after count more bytes of text (NUL bytes included).
uint32_t AddTextToCheckValue(uint32_t running, const char* text, uint16_t count);
// The check value of the bytes added so far.
uint32_t CheckValueOf(uint32_t running);
