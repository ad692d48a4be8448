// CreateSettingsSection on any SYSTEM.INI: the work file holds the input's lines without
// any settings section, runs of empty lines folded to one, then one empty line and the
// header; SectionEndPosition points behind the header. Committed and written, the values
// read back as they were written, and the file is the work file with the four value lines.
#include "fuzz_support.h"
#include "winconfig/driver_copy.h"
#include "winconfig/settings_section.h"

namespace {

constexpr size_t CreateCapacity = 132;
constexpr size_t ReadCapacity = 166;
const std::string Input = "WINDOWS/SYSTEM.INI";
const std::string Work = "WINDOWS/SYSTEM.TVB";

// One of the forty settings, picked by the input's length.
MouseSettings SettingsFor(size_t size) {
  static const MouseType types[] = {SerialCom1, SerialCom2, BusMouse, InportMouse, Ps2Mouse};
  static const Orientation orientations[] = {South, North, West, East};
  return {types[size % 5], orientations[size / 5 % 4], static_cast<uint16_t>(size / 20 % 2 ? 2 : 3)};
}

std::string ValueLines(const MouseSettings& s) {
  static const char typeDigits[] = {'2', '2', '1', '3', '4'};
  static const char orientationDigits[] = {'2', '1', '4', '3'};
  return std::string("TYPE=") + typeDigits[s.type] + "\r\nPORT=" + (s.type == SerialCom2 ? '2' : '1') +
         "\r\nBUTTONS=" + (s.buttons == 2 ? '2' : '3') + "\r\nORIENTATION=" +
         orientationDigits[s.orientation] + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFuzzWindows();
  WriteHostFile(Input, data, size);
  RemoveHostFile(Work);
  const std::string before = ReadHostFile(Input);

  std::vector<std::string> expected;
  bool inSection = false, lastWasEmpty = false;
  for (const std::string& line : DosTextLines(data, size)) {
    bool header = SeenKey(line, CreateCapacity, "[TARVMOUSE]");
    if (inSection && FirstSeen(line, CreateCapacity) == '[' && !header) inSection = false;
    else if (!inSection && header) inSection = true;
    if (inSection) continue;
    if (line.empty()) {
      if (!lastWasEmpty) expected.push_back(line);
      lastWasEmpty = true;
    } else {
      expected.push_back(line);
      lastWasEmpty = false;
    }
  }
  if (!lastWasEmpty) expected.push_back("");
  expected.push_back("[Tarvmouse]");
  const std::string work = DosTextFile(expected);

  Require(CreateSettingsSection("C:\\WINDOWS"), "the section is made for any SYSTEM.INI");
  Require(ReadHostFile(Input) == before, "SYSTEM.INI itself is not written by the pass");
  Require(ReadHostFile(Work) == work, "the work file is the input without settings sections, the header at its end");
  Require(SectionEndPosition() == work.size() - 1, "the section ends behind the header's line end");

  Require(CommitWorkFiles("C:\\WINDOWS", false), "the complete work file is committed");
  Require(ReadHostFile(Input) == work && !HostFileExists(Work), "the work file took SYSTEM.INI's place");
  const MouseSettings written = SettingsFor(size);
  Require(WriteSettings("C:\\WINDOWS", written), "the values are written behind the new header");
  Require(ReadHostFile(Input) == work.substr(0, work.size() - 1) + ValueLines(written) + '\x1a',
          "the value lines stand behind the header, the end mark behind them");

  // ReadSettings takes the first header it sees in lines of up to 164 characters; behind
  // 129 to 164 blanks it sees one that the pass, with lines of 130, kept as text.
  bool earlierHeader = false;
  for (size_t k = 0; k + 1 < expected.size(); ++k)
    earlierHeader = earlierHeader || SeenKey(expected[k], ReadCapacity, "[TARVMOUSE]");
  if (!earlierHeader) {
    MouseSettings read = {};
    ReadSettings("C:\\WINDOWS", read);
    Require(read.type == written.type && read.orientation == written.orientation &&
                read.buttons == written.buttons,
            "the settings read back as written");
  }
  return 0;
}
