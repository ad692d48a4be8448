// UpdateBootEntries on any SYSTEM.INI: the work file holds every line of the input, in its
// order, with at most the two mouse.drv= lines replaced (the first after the boot header,
// the first after the boot description header) and nothing added or dropped; every byte
// behind an end mark follows unchanged. A failed pass leaves no work file, the input is
// never touched, and the pass run on its own work file changes nothing.
#include "fuzz_support.h"
#include "winconfig/boot_entries.h"

namespace {

constexpr size_t LineCapacity = 132;
const std::string Input = "WINDOWS/SYSTEM.INI";
const std::string Work = "WINDOWS/SYSTEM.TVB";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFuzzWindows();
  WriteHostFile(Input, data, size);
  RemoveHostFile(Work);
  const std::string before = ReadHostFile(Input);

  const std::vector<std::string> lines = DosTextLines(data, size);
  std::vector<std::string> expected = lines;
  int remaining = 2;
  enum { FindSection, InBoot, InBootDescription } state = FindSection;
  for (std::string& line : expected) {
    if (remaining == 0) break;
    if (state == FindSection) {
      if (SeenKey(line, LineCapacity, "[BOOT]")) {
        state = InBoot;
      } else if (SeenKey(line, LineCapacity, "[BOOT.DESCRIPTION]")) {
        state = InBootDescription;
      }
    } else if (SeenKey(line, LineCapacity, "MOUSE.DRV")) {
      line = state == InBoot ? "mouse.drv=tmouse.drv" : "mouse.drv=Tarvicor +";
      --remaining;
      state = FindSection;
    }
  }

  DropFinalEmptyLine(lines, expected);
  const std::string tail = DosTextTail(data, size);

  const bool updated = UpdateBootEntries("C:\\WINDOWS");
  Require(ReadHostFile(Input) == before, "SYSTEM.INI itself is never written");
  Require(updated == (remaining == 0), "the pass succeeds exactly when both entries were replaced");
  if (updated) {
    const std::string work = ReadHostFile(Work);
    Require(KeepsTail(work, tail), "no byte behind an end mark is lost");
    Require(work == DosTextFile(expected, tail),
            "the work file is the input with the two entries replaced and nothing else changed");
    WriteHostFile(Input, work);
    Require(UpdateBootEntries("C:\\WINDOWS") && ReadHostFile(Work) == work,
            "the pass run on its own result changes nothing");
  } else {
    Require(!HostFileExists(Work), "a failed pass leaves no work file");
  }
  return 0;
}
