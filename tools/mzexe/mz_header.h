#pragma once
// The MZ header for a flat program image that starts with the linker script's layout
// record: "TVMZ", then the little-endian words entry IP, data segment (paragraphs from the
// image start, becomes SS), stack top (SP) and the memory the program needs (paragraphs
// from the image start). The image is loaded whole at CS = the load segment; nothing is
// relocated.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t MzHeaderSize = 32;  // two paragraphs: the 28 bytes of fields, padded

struct MzLayout {
  uint16_t entry;
  uint16_t dataParagraph;
  uint16_t stackTop;
  uint16_t memoryParagraphs;
};

// Reads the layout record. Empty on success, else why the image is unusable.
std::string ReadLayout(const uint8_t* image, size_t size, MzLayout& layout);

// Fills header[MzHeaderSize] for an image of size bytes. The program gets exactly the
// memory it asks for: no more than the layout's paragraphs beyond the image.
void MakeMzHeader(const MzLayout& layout, size_t imageSize, uint8_t header[MzHeaderSize]);
