#include "winconfig/commands.h"

#include "platform/dos_services.h"
#include "winconfig/text.h"

char CommandInterpreterPath[128];

// The tail text stops at 126 characters so that count byte, text and CR fill 128 bytes.
constexpr uint16_t TailTextLimit = 126;
// DOS never hands out an environment block larger than this.
constexpr uint16_t EnvironmentLimit = 0x8000;
constexpr char InterpreterName[] = "COMSPEC";
constexpr uint16_t InterpreterNameLength = 7;

static uint8_t CommandTail[128];
static uint8_t FirstFcb[32];
static uint8_t SecondFcb[32];

static uint16_t ExecProgram(const char* program, uint16_t environment, const uint8_t* tail,
                            const uint8_t* firstFcb, const uint8_t* secondFcb) {
  ExecParameterBlock block;
  block.environmentSegment = environment;
  block.commandTail = tail;
  block.firstFcb = firstFcb;
  block.secondFcb = secondFcb;
  return DosLoadAndExecute(program, &block);
}

// Offset of the string after the one at offset, or EnvironmentLimit when the block ends
// inside it.
static uint16_t NextEnvironmentString(uint16_t offset) {
  while (offset < EnvironmentLimit && DosEnvironmentByte(offset) != 0) {
    ++offset;
  }
  return offset < EnvironmentLimit ? static_cast<uint16_t>(offset + 1) : EnvironmentLimit;
}

static bool NamesInterpreter(uint16_t offset) {
  for (uint16_t i = 0; i < InterpreterNameLength; ++i) {
    if (offset + i >= EnvironmentLimit) {
      return false;
    }
    char ch = static_cast<char>(DosEnvironmentByte(static_cast<uint16_t>(offset + i)));
    if (UpperCaseChar(ch) != InterpreterName[i]) {
      return false;
    }
  }
  return true;
}

// Copies the value of the entry at offset. An entry without '=' is no definition and
// answers FALSE, so the walk goes on. A value that does not fit is not cut into a path
// that names some other file: the path is left empty, and RunCommand then refuses.
static bool TakeInterpreterValue(uint16_t offset) {
  while (offset < EnvironmentLimit && DosEnvironmentByte(offset) != '=') {
    if (DosEnvironmentByte(offset) == 0) {
      return false;
    }
    ++offset;
  }
  if (offset >= EnvironmentLimit) {
    return false;
  }
  ++offset;
  while (offset < EnvironmentLimit && DosEnvironmentByte(offset) == ' ') {
    ++offset;
  }
  uint16_t length = 0;
  while (offset < EnvironmentLimit && DosEnvironmentByte(offset) != 0) {
    if (length == sizeof(CommandInterpreterPath) - 1) {
      CommandInterpreterPath[0] = 0;
      return true;
    }
    CommandInterpreterPath[length++] = static_cast<char>(DosEnvironmentByte(offset));
    ++offset;
  }
  if (offset >= EnvironmentLimit) {
    length = 0;
  }
  CommandInterpreterPath[length] = 0;
  return true;
}

void StartCommandExecution() {
  for (uint16_t i = 0; i < sizeof(FirstFcb); ++i) {
    FirstFcb[i] = ' ';
    SecondFcb[i] = ' ';
  }
  FirstFcb[0] = 0;
  SecondFcb[0] = 0;

  uint16_t offset = 0;
  while (offset < EnvironmentLimit && DosEnvironmentByte(offset) != 0) {
    if (NamesInterpreter(offset) && TakeInterpreterValue(offset)) {
      return;
    }
    offset = NextEnvironmentString(offset);
  }
  TextCopy(CommandInterpreterPath, sizeof(CommandInterpreterPath), "COMMAND.COM", TextNoLimit);
}

static bool AppendToTail(uint16_t* length, const char* text) {
  for (uint16_t i = 0; text[i] != 0; ++i) {
    if (*length == TailTextLimit) {
      return false;
    }
    CommandTail[1 + (*length)++] = static_cast<uint8_t>(text[i]);
  }
  return true;
}

const uint8_t* LastCommandTail() {
  return CommandTail;
}

bool RunCommand(const char* command, const char* arguments) {
  uint16_t length = 0;
  bool fits = AppendToTail(&length, " /C ") && AppendToTail(&length, command) &&
              AppendToTail(&length, " ") && AppendToTail(&length, arguments);
  if (!fits) {
    CommandTail[0] = 0;
    CommandTail[1] = '\r';
    return false;
  }
  CommandTail[0] = static_cast<uint8_t>(length);
  CommandTail[1 + length] = '\r';
  if (CommandInterpreterPath[0] == 0) {
    return false;
  }
  return ExecProgram(CommandInterpreterPath, 0, CommandTail, FirstFcb, SecondFcb) == 0;
}

// What DOS adds to a program's image: the program segment prefix, and for a .COM the stack
// that it puts at the end of the block. A command takes memory for its own work beyond
// the interpreter: FreeCOM's copy fails with less than about 4 KB free after it is loaded.
constexpr uint32_t PrefixBytes = 256;
constexpr uint32_t ComStackBytes = 256;
constexpr uint32_t CommandWorkBytes = 16 * 1024;

uint32_t InterpreterMemoryNeed() {
  uint16_t handle;
  if (CommandInterpreterPath[0] == 0 || DosOpenFileReadOnly(CommandInterpreterPath, &handle) != 0) {
    return 0;
  }
  uint8_t header[12] = {};
  uint16_t got = 0;
  uint32_t size = 0;
  const bool read = DosReadFile(handle, header, sizeof(header), &got) == 0 &&
                    DosMoveFilePointer(handle, 2, 0, &size) == 0;
  DosCloseFile(handle);
  if (!read) {
    return 0;
  }
  const bool exe = got == sizeof(header) && ((header[0] == 'M' && header[1] == 'Z') ||
                                              (header[0] == 'Z' && header[1] == 'M'));
  if (!exe) {
    return size + PrefixBytes + ComStackBytes + CommandWorkBytes;
  }
  // The whole file after the header counts, not only the image the header describes: an
  // interpreter may load what follows the image too (FreeCOM reads its messages from
  // there into memory of its own).
  auto word = [&header](uint16_t at) { return uint32_t(header[at] | header[at + 1] << 8); };
  const uint32_t headerBytes = word(8) * 16, minimumBytes = word(10) * 16;
  return (size > headerBytes ? size - headerBytes : 0) + minimumBytes + PrefixBytes +
         CommandWorkBytes;
}
