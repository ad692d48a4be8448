#include "winconfig/setup_inf.h"

#include <stdint.h>

#include "winconfig/driver_copy.h"
#include "winconfig/file_layer.h"
#include "winconfig/line_layer.h"
#include "winconfig/text.h"

constexpr uint16_t SetupLineSize = 401;

// Columns 1-84 of the driver's entry, then its line end.
constexpr char PointingDeviceEntry[] =
    "tmouse   = tmouse.drv,  \"Tarvicor +\","
    "                                   "
    "x:*vmd,mouse\x1e";
static_assert(sizeof(PointingDeviceEntry) == 84 + 2, "the entry is 84 characters");

enum SetupState : uint8_t { SeekSection, InSection, CopyRest };

bool UpdateSetupInf(const char* windowsDir) {
  FileHandle input;
  FileHandle work;
  if (!OpenEditPass(input, work, windowsDir, SetupInfFiles)) {
    return false;
  }

  SetupState state = SeekSection;
  char line[SetupLineSize];
  do {
    bool fitted = ReadLine(input, line, SetupLineSize);
    uint16_t i = SkipBlanks(line);
    switch (state) {
      case SeekSection:
        KeepLine(input, work, line, fitted);
        if (StartsWithKey(line, i, "[POINTING.DEVICE]")) {
          WriteAddedLine(work, PointingDeviceEntry);
          state = InSection;
        }
        break;
      case InSection:
        if (StartsWithKey(line, i, "TMOUSE")) {
          DropLine(input, fitted);
        } else {
          KeepLine(input, work, line, fitted);
        }
        if (line[i] == '[' || input.endOfFile) {
          state = CopyRest;
        }
        break;
      case CopyRest:
        KeepLine(input, work, line, fitted);
        break;
    }
  } while (!input.endOfFile);
  const bool complete = CloseEditPass(input, work);
  if (state != CopyRest || !complete) {
    DiscardWorkFile(windowsDir, SetupInfFiles);
    return false;
  }
  return true;
}
