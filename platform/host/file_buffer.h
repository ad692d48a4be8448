#pragma once
// The file layer's buffer on Linux: a large one, so that an edit pass of a big file makes
// few read(2) and write(2) calls.
#include <stdint.h>

constexpr uint16_t FileBufferSize = 32768;
