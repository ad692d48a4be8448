#include <gtest/gtest.h>

#include <vector>

#include "tools/mzexe/mz_header.h"

static std::vector<uint8_t> Image(size_t size, uint16_t entry, uint16_t data, uint16_t sp,
                                  uint16_t memory) {
  std::vector<uint8_t> image(size, 0x90);
  const uint8_t record[12] = {'T', 'V', 'M', 'Z', uint8_t(entry), uint8_t(entry >> 8),
                              uint8_t(data), uint8_t(data >> 8), uint8_t(sp), uint8_t(sp >> 8),
                              uint8_t(memory), uint8_t(memory >> 8)};
  std::copy(record, record + 12, image.begin());
  return image;
}

static uint16_t Field(const uint8_t* header, int offset) {
  return uint16_t(header[offset] | header[offset + 1] << 8);
}

TEST(MzHeader, DescribesTheImageWithoutRelocations) {
  struct Case {
    size_t imageSize;
    uint16_t lastPageBytes, pages, extraParagraphs;
  };
  // With the 32-byte header, 480 bytes fill one page exactly: the last-page count is then 0.
  const Case cases[] = {{480, 0, 1, 0x1010 - 30}, {481, 1, 2, 0x1010 - 31}, {0x8000, 32, 65, 0x1010 - 0x800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imageSize);
    std::vector<uint8_t> image = Image(c.imageSize, 0x0C, 0x10, 0xFFF0, 0x1010);
    MzLayout layout;
    ASSERT_EQ(ReadLayout(image.data(), image.size(), layout), "");
    uint8_t header[MzHeaderSize];
    MakeMzHeader(layout, image.size(), header);
    EXPECT_EQ(header[0], 'M');
    EXPECT_EQ(header[1], 'Z');
    EXPECT_EQ(Field(header, 2), c.lastPageBytes);
    EXPECT_EQ(Field(header, 4), c.pages);
    EXPECT_EQ(Field(header, 6), 0);       // no relocations
    EXPECT_EQ(Field(header, 8), 2);       // header paragraphs
    EXPECT_EQ(Field(header, 10), c.extraParagraphs);
    EXPECT_EQ(Field(header, 12), c.extraParagraphs);
    EXPECT_EQ(Field(header, 14), 0x10);   // SS
    EXPECT_EQ(Field(header, 16), 0xFFF0); // SP
    EXPECT_EQ(Field(header, 20), 0x0C);   // IP
    EXPECT_EQ(Field(header, 22), 0);      // CS
  }
}

TEST(MzHeader, RefusesImagesItCannotDescribe) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  };
  std::vector<uint8_t> noRecord = Image(64, 0x0C, 2, 0x100, 0x20);
  noRecord[0] = 'X';
  const Case cases[] = {
      {"no record", noRecord},
      {"too short", std::vector<uint8_t>{'T', 'V', 'M', 'Z'}},
      {"entry in the data", Image(64, 0x30, 2, 0x100, 0x20)},
      {"data beyond the image", Image(64, 0x0C, 5, 0x100, 0x20)},
      {"memory below the image", Image(64, 0x0C, 2, 0x100, 3)},
      {"stack beyond the memory", Image(64, 0x0C, 2, 0x200, 0x20)},
  };
  for (const Case& c : cases) {
    MzLayout layout;
    EXPECT_NE(ReadLayout(c.image.data(), c.image.size(), layout), "") << c.what;
  }
}
