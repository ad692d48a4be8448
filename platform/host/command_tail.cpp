// The command tail of the Linux program: its arguments as DOS would have them after the
// program's name, one blank between them, at most the 126 characters DOS has room for.
// --help and -h, which a Linux user tries first, ask for the usage as /? does.
#include <string.h>

#include "platform/dos_services.h"
#include "platform/host/host_program.h"

namespace {

constexpr size_t TailLimit = 126;
char commandTail[TailLimit + 1];

}  // namespace

bool SetCommandLine(int argc, char** argv) {
  size_t length = 0;
  commandTail[0] = '\0';
  for (int i = 1; i < argc; ++i) {
    const bool help = strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0;
    const char* word = help ? "/?" : argv[i];
    const size_t argument = strlen(word);
    const size_t needed = (length > 0 ? 1 : 0) + argument;
    if (length + needed > TailLimit) return false;
    if (length > 0) commandTail[length++] = ' ';
    memcpy(commandTail + length, word, argument);
    length += argument;
    commandTail[length] = '\0';
  }
  return true;
}

uint16_t DosCommandTail(char* tail, uint16_t capacity) {
  if (capacity == 0) return 0;
  size_t length = strlen(commandTail);
  if (length > size_t(capacity - 1)) length = capacity - 1;
  memcpy(tail, commandTail, length);
  tail[length] = '\0';
  return uint16_t(length);
}
