// CreateSettingsSection on any SYSTEM.INI: the work file holds the input's lines without
// any settings section, runs of empty lines folded to one, then one empty line, the header
// and the four value lines, and behind them every byte that stood behind an end mark.
// Committed, the values read back as they were written, and WriteSettings of the same
// values leaves SYSTEM.INI as it was.
#include "fuzz_support.h"
#include "winconfig/driver_copy.h"
#include "winconfig/settings_section.h"

namespace {

constexpr size_t CreateCapacity = 132;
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
  const MouseSettings written = SettingsFor(size);
  const std::string tail = DosTextTail(data, size);
  const std::string values = ValueLines(written);
  // The value lines go in front of what the text's end brings: its end mark, or the tail.
  std::string work = DosTextFile(expected, tail);
  work.insert(work.size() - DosTextFile({}, tail).size(), values);

  Require(CreateSettingsSection("C:\\WINDOWS", written), "the section is made for any SYSTEM.INI");
  Require(ReadHostFile(Input) == before, "SYSTEM.INI itself is not written by the pass");
  Require(KeepsTail(ReadHostFile(Work), tail), "no byte behind an end mark is lost");
  Require(ReadHostFile(Work) == work,
          "the work file is the input without settings sections, the section with its values at the end of its text");

  Require(CommitWorkFiles("C:\\WINDOWS", false), "the complete work file is committed");
  Require(ReadHostFile(Input) == work && !HostFileExists(Work), "the work file took SYSTEM.INI's place");
  // The pass and ReadSettings see the same sections, so the one just written is the first.
  MouseSettings read = {};
  ReadSettings("C:\\WINDOWS", read);
  Require(read.type == written.type && read.orientation == written.orientation &&
              read.buttons == written.buttons,
          "the settings read back as written");
  Require(WriteSettings("C:\\WINDOWS", written), "the settings are written and read back");
  Require(ReadHostFile(Input) == work && !HostFileExists(Work),
          "writing the same settings again changes nothing");
  return 0;
}
