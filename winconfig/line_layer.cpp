#include "winconfig/line_layer.h"

#include "winconfig/text.h"

// The bytes after which ReadTextChar has no more characters of the current line to give.
static bool EndsLine(int16_t byte) {
  return byte < 0 || byte == 0x0D || byte == 0x0A || byte == 0x1A ||
         byte == static_cast<uint8_t>(EOL);
}

bool ReadLine(FileHandle& file, char* line, uint16_t capacity) {
  if (capacity < 2) {
    if (capacity == 1) {
      line[0] = 0;
    }
    return false;
  }
  uint16_t limit = static_cast<uint16_t>(capacity - 2);
  uint16_t length = 0;
  for (;;) {
    if (length == limit) {
      // A full buffer: the line fitted only when nothing but its end follows, which is
      // then consumed as usual.
      if (!EndsLine(PeekFileByte(file))) {
        line[length] = EOL;
        line[length + 1] = 0;
        return false;
      }
      ReadTextChar(file);
      break;
    }
    char ch = ReadTextChar(file);
    if (file.endOfFile || ch == EOL) {
      break;
    }
    line[length++] = ch;
  }
  line[length] = EOL;
  line[length + 1] = 0;
  return true;
}

void WriteLine(FileHandle& file, const char* line) {
  WriteLineHead(file, line);
  WriteTextChar(file, EOL);
}

void WriteLineHead(FileHandle& file, const char* line) {
  for (uint16_t i = 0; line[i] != EOL; ++i) {
    WriteTextChar(file, line[i]);
  }
}

void CopyLineRest(FileHandle& input, FileHandle& output) {
  for (;;) {
    char ch = ReadTextChar(input);
    if (input.endOfFile || ch == EOL) {
      WriteTextChar(output, EOL);
      return;
    }
    WriteTextChar(output, ch);
  }
}

void SkipLineRest(FileHandle& input) {
  for (;;) {
    char ch = ReadTextChar(input);
    if (input.endOfFile || ch == EOL) {
      return;
    }
  }
}

void KeepLine(FileHandle& input, FileHandle& output, const char* line, bool fitted) {
  if (fitted) {
    WriteLine(output, line);
  } else {
    WriteLineHead(output, line);
    CopyLineRest(input, output);
  }
}

void DropLine(FileHandle& input, bool fitted) {
  if (!fitted) {
    SkipLineRest(input);
  }
}

bool JoinPath(char* path, uint16_t capacity, const char* windowsDir, uint16_t dirLimit,
              const char* name) {
  return TextCopy(path, capacity, windowsDir, dirLimit) &&
         TextAppend(path, capacity, name, TextNoLimit);
}

bool OpenEditPass(FileHandle& input, FileHandle& work, const char* windowsDir,
                  const char* inputName, const char* workName) {
  constexpr uint16_t PathSize = WindowsDirLimit + sizeof("\\SYSTEM\\SETUP.INF");
  char inputPath[PathSize];
  char workPath[PathSize];
  if (!JoinPath(inputPath, PathSize, windowsDir, WindowsDirLimit, inputName) ||
      !JoinPath(workPath, PathSize, windowsDir, WindowsDirLimit, workName)) {
    return false;
  }
  if (OpenFile(input, inputPath, false) != FileDone) {
    return false;
  }
  if (OpenFile(work, workPath, true) != FileDone) {
    CloseFile(input);
    return false;
  }
  return true;
}

bool CloseEditPass(FileHandle& input, FileHandle& work) {
  CloseFile(input);
  CloseFile(work);
  return !work.writeFailed && !input.readFailed;
}

uint16_t SkipBlanks(const char* line) {
  uint16_t i = 0;
  while (line[i] == ' ') {
    ++i;
  }
  return i;
}

void UpperCase(char* text) {
  for (uint16_t i = 0; text[i] != 0; ++i) {
    text[i] = UpperCaseChar(text[i]);
  }
}

bool StartsWithKey(const char* line, uint16_t index, const char* key) {
  // The line's NUL or EOL never equals a key character, so a short line stops the loop.
  for (uint16_t k = 0; key[k] != 0; ++k) {
    if (UpperCaseChar(line[index + k]) != key[k]) {
      return false;
    }
  }
  return true;
}
