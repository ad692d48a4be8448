// ReadSettings on any SYSTEM.INI gives what the first settings section says, read as the
// value lines are read: at most four lines right after the header, each by its first
// non-blank letter, the first fitting digit anywhere in the line; defaults elsewhere.
#include "fuzz_support.h"
#include "winconfig/settings_section.h"

namespace {

constexpr size_t LineCapacity = 166;
const std::string Input = "WINDOWS/SYSTEM.INI";

// The readers take the line as a text: a NUL byte in it ends what they look at.
char FirstDigit(const std::string& line, char low, char high) {
  for (char ch : line) {
    if (ch == '\0') break;
    if (ch >= low && ch <= high) return ch;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFuzzWindows();
  WriteHostFile(Input, data, size);
  const std::string before = ReadHostFile(Input);

  // The defaults for the PS/2 mouse the fuzz platform reports.
  MouseSettings expected = {Ps2Mouse, North, 3};
  const std::vector<std::string> lines = DosTextLines(data, size);
  size_t header = 0;
  while (header < lines.size() && !SeenKey(lines[header], LineCapacity, "[TARVMOUSE]")) ++header;
  if (header < lines.size()) {
    int port = 1;
    for (size_t k = header + 1; k < lines.size() && k <= header + 4; ++k) {
      const std::string line = Seen(lines[k], LineCapacity);
      char first = FirstSeen(lines[k], LineCapacity);
      if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 32);
      if (first == 'B') {
        expected.buttons = FirstDigit(line, '2', '3') == '2' ? 2 : 3;
      } else if (first == 'O') {
        char digit = FirstDigit(line, '1', '4');
        expected.orientation = digit == '2' ? South : digit == '3' ? East : digit == '4' ? West : North;
      } else if (first == 'P') {
        port = FirstDigit(line, '1', '2') == '2' ? 2 : 1;
      } else if (first == 'T') {
        char digit = FirstDigit(line, '1', '4');
        expected.type = digit == '2'   ? SerialCom1
                        : digit == '3' ? InportMouse
                        : digit == '4' ? Ps2Mouse
                                       : BusMouse;
      } else {
        break;
      }
    }
    if (port == 2 && expected.type == SerialCom1) expected.type = SerialCom2;
  }

  MouseSettings read = {SerialCom2, West, 7};
  ReadSettings("C:\\WINDOWS", read);
  Require(ReadHostFile(Input) == before, "reading changes nothing");
  Require(read.type == expected.type, "the type is the section's or the default");
  Require(read.orientation == expected.orientation, "the orientation is the section's or the default");
  Require(read.buttons == expected.buttons, "the buttons are the section's or the default");
  return 0;
}
