#pragma once
// Fixed-size character arrays: a text ends at its first NUL or at the end of its array.
// Every procedure here is told the array's capacity and never writes past it.
#include <stdint.h>

// Characters before the first NUL, looking at no more than capacity places.
uint16_t TextLength(const char* text, uint16_t capacity);

// Copies source (ending at its NUL or after sourceLimit characters) into target, cut so
// that it and its NUL fit into targetCapacity places. Answers FALSE when it was cut.
bool TextCopy(char* target, uint16_t targetCapacity, const char* source, uint16_t sourceLimit);

// Appends source (ending at its NUL or after sourceLimit characters) to the text in
// target, cut so that the whole and its NUL fit into targetCapacity. FALSE when cut.
bool TextAppend(char* target, uint16_t targetCapacity, const char* source, uint16_t sourceLimit);

// The Windows directory's array: its text ends at a NUL or after this many characters. Every
// path into the directory joins the whole text: a cut one could name another directory.
constexpr uint16_t WindowsDirLimit = 101;

// Unlimited source: for string literals and texts known to be NUL-terminated.
constexpr uint16_t TextNoLimit = 0xFFFF;

// A..Z for a..z, every other character unchanged.
char UpperCaseChar(char ch);

// TRUE when both texts hold the same characters (each ending at NUL or its limit).
bool TextEqual(const char* a, uint16_t aLimit, const char* b, uint16_t bLimit);
