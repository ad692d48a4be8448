#pragma once
// The file layer's buffer in the fuzz build, far smaller than any platform's: inputs of a few
// hundred bytes then cross buffers many times, with line ends, 1Ah and over-long lines at
// every place of a buffer.
#include <stdint.h>

constexpr uint16_t FileBufferSize = 61;
