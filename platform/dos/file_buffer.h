#pragma once
// The file layer's buffer in the DOS program: a FileHandle lives on a stack of 12 KB, and an
// edit pass holds two of them.
#include <stdint.h>

constexpr uint16_t FileBufferSize = 512;
