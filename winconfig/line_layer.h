#pragma once
// Whole lines over the file layer, and the key test by which section headers and entries
// are recognised. A line in memory is its characters, EOL, NUL: n characters take n + 2.
#include <stdint.h>
#include "winconfig/file_layer.h"

// Reads one line with ReadTextChar into line (capacity places). The line always comes back
// ending in EOL and NUL; the one that comes with the end flag holds the characters before
// the end. Answers TRUE when the whole line fitted. FALSE: the line is longer than
// capacity - 2 characters; line holds its first capacity - 2 characters, and the rest of
// the line is still unread (CopyLineRest, SkipLineRest).
bool ReadLine(FileHandle& file, char* line, uint16_t capacity);

// Writes the characters of line up to and including its first EOL with WriteTextChar.
void WriteLine(FileHandle& file, const char* line);
// Writes the characters of line before its first EOL, without a line end: the head of an
// over-long line, to be followed by CopyLineRest.
void WriteLineHead(FileHandle& file, const char* line);
// Copies the unread rest of an over-long line from input to output, byte for byte as text,
// with its line end. Sets input's end flag when the file ends there.
void CopyLineRest(FileHandle& input, FileHandle& output);
// Reads past the unread rest of an over-long line.
void SkipLineRest(FileHandle& input);

// Index of the first character that is not a blank (20h); a tab is not skipped.
uint16_t SkipBlanks(const char* line);
// a..z to A..Z in place, up to the NUL.
void UpperCase(char* text);
// The key test: line from index on begins with key (upper case), a..z counting as A..Z.
bool StartsWithKey(const char* line, uint16_t index, const char* key);
