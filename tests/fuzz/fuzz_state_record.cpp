// ReadStateRecord on any record image, and WriteStateRecord of any state and directory
// into a program file: the letter decides the state, the directory is the text behind it
// up to its NUL within the record; the write-back changes only the record's bytes behind
// the marker, and what it writes reads back as the state and directory it was given.
#include <string.h>

#include "control/control_state.h"
#include "control/state_record.h"
#include "fuzz_support.h"
#include "platform/testing/test_platform.h"

namespace {

constexpr size_t RecordSize = 76;
constexpr size_t DirectoryRoom = RecordSize - 6 - 1;
constexpr char Sentinel = '\x5a';
const std::string Program = "PROGRAM.EXE";
const std::string Before = "MZ\x90\x01 code before the record ";
const std::string After = std::string(1, '\0') + " code after it";

std::string Image(const char* record) { return std::string(record, RecordSize); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFuzzWindows();
  char record[RecordSize];
  for (size_t i = 0; i < RecordSize; ++i) record[i] = i < size ? static_cast<char>(data[i]) : '.';
  memcpy(record, "APPL5", 5);

  for (size_t i = 0; i < RecordSize; ++i) StateRecord[i] = record[i];
  memset(windowsDir, Sentinel, WindowsDirSize);
  installState = Installed;
  ReadStateRecord();
  const char letter = record[5];
  if (letter == 'P' || letter == 'I') {
    Require(installState == (letter == 'P' ? Pending : Installed), "P and I give their states");
    size_t length = 0;
    while (length < DirectoryRoom && record[6 + length] != '\0') ++length;
    Require(memcmp(windowsDir, record + 6, length) == 0 && windowsDir[length] == '\0',
            "the directory is the record's text up to its NUL, within the record");
    for (size_t i = length + 1; i < WindowsDirSize; ++i)
      Require(windowsDir[i] == Sentinel, "nothing is written behind the directory");
  } else {
    Require(installState == Fresh, "every other letter gives Fresh");
    for (size_t i = 0; i < WindowsDirSize; ++i)
      Require(windowsDir[i] == Sentinel, "Fresh leaves the directory alone");
  }

  // The write-back: a state and a directory of up to 100 characters from the input's rest.
  static const InstallState states[] = {Fresh, Pending, Installed};
  installState = states[static_cast<uint8_t>(letter) % 3];
  size_t length = 0;
  for (size_t i = RecordSize; i < size && length < WindowsDirSize - 1 && data[i] != 0; ++i)
    windowsDir[length++] = static_cast<char>(data[i]);
  windowsDir[length] = '\0';
  const std::string file = Before + Image(record) + After;
  WriteHostFile(Program, file);
  TestSetProgramPath("C:\\PROGRAM.EXE");
  WriteStateRecord();

  const std::string written = ReadHostFile(Program);
  Require(written.size() == file.size(), "the program file keeps its length");
  const size_t at = Before.size();
  Require(written.compare(0, at + 5, file, 0, at + 5) == 0 &&
              written.compare(at + RecordSize, std::string::npos, file, at + RecordSize,
                              std::string::npos) == 0,
          "nothing outside the record behind the marker changes");
  const char stored = "FPI"[installState];
  Require(written[at + 5] == stored, "the state letter is written behind the marker");
  if (installState != Fresh) {
    const size_t kept = length < DirectoryRoom ? length : DirectoryRoom;
    Require(written.compare(at + 6, kept, windowsDir, kept) == 0 && written[at + 6 + kept] == '\0',
            "the directory is written with its NUL, cut to the record's room");
    Require(written.compare(at + 7 + kept, std::string::npos, file, at + 7 + kept,
                            std::string::npos) == 0,
            "the bytes behind the directory's NUL keep their values");
  } else {
    Require(written.compare(at + 6, std::string::npos, file, at + 6, std::string::npos) == 0,
            "Fresh writes the letter alone");
  }
  return 0;
}
