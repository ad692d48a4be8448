#include "tools/mzexe/mz_header.h"

#include <cstring>

static uint16_t Word(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

static void PutWord(uint8_t* bytes, size_t size) {
  bytes[0] = uint8_t(size);
  bytes[1] = uint8_t(size >> 8);
}

// What one MZ file can describe: 0FFFFh pages of 512 bytes, and real-mode memory.
static constexpr size_t MaxImage = 0xA0000;

std::string ReadLayout(const uint8_t* image, size_t size, MzLayout& layout) {
  if (size < 12 || std::memcmp(image, "TVMZ", 4) != 0) return "no layout record at the start";
  if (size > MaxImage) return "image larger than conventional memory";
  layout.entry = Word(image + 4);
  layout.dataParagraph = Word(image + 6);
  layout.stackTop = Word(image + 8);
  layout.memoryParagraphs = Word(image + 10);
  if (layout.entry >= size || layout.entry >= size_t(layout.dataParagraph) * 16) {
    return "entry outside the code";
  }
  if (size_t(layout.dataParagraph) * 16 > size) return "data segment beyond the image";
  if (layout.memoryParagraphs < (size + 15) / 16) return "memory smaller than the image";
  if (size_t(layout.memoryParagraphs - layout.dataParagraph) * 16 < layout.stackTop) {
    return "stack outside the program's memory";
  }
  return {};
}

void MakeMzHeader(const MzLayout& layout, size_t imageSize, uint8_t header[MzHeaderSize]) {
  std::memset(header, 0, MzHeaderSize);
  size_t fileSize = MzHeaderSize + imageSize;
  size_t imageParagraphs = (imageSize + 15) / 16;
  size_t extra = layout.memoryParagraphs - imageParagraphs;
  header[0] = 'M';
  header[1] = 'Z';
  PutWord(header + 2, fileSize % 512);         // bytes in the last page, 0: all 512
  PutWord(header + 4, (fileSize + 511) / 512);  // pages, the last one counted
  PutWord(header + 6, 0);                       // relocations
  PutWord(header + 8, MzHeaderSize / 16);       // header paragraphs
  PutWord(header + 10, extra);                  // minimum extra paragraphs
  PutWord(header + 12, extra);                  // maximum: no more than needed
  PutWord(header + 14, layout.dataParagraph);   // SS, relative to the load segment
  PutWord(header + 16, layout.stackTop);        // SP
  PutWord(header + 18, 0);                      // checksum, unused
  PutWord(header + 20, layout.entry);           // IP
  PutWord(header + 22, 0);                      // CS: the load segment
  PutWord(header + 24, 28);                     // relocation table offset (empty)
  PutWord(header + 26, 0);                      // overlay number
}
