// mzexe IMAGE EXE: wraps the flat program image that the DOS link makes into an MZ
// executable (see mz_header.h).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/mzexe/mz_header.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IMAGE EXE\n", argv[0]);
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "mzexe: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  MzLayout layout;
  std::string fault = ReadLayout(image.data(), image.size(), layout);
  if (!fault.empty()) {
    std::fprintf(stderr, "mzexe: %s: %s\n", argv[1], fault.c_str());
    return 1;
  }
  uint8_t header[MzHeaderSize];
  MakeMzHeader(layout, image.size(), header);
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output.write(reinterpret_cast<const char*>(header), MzHeaderSize);
  output.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  if (!output.flush()) {
    std::fprintf(stderr, "mzexe: cannot write %s\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
