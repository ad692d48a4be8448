/*
 * Copies, joins and compares bounded texts, testing each limit before the character at that place
 * is read, so arrays without a NUL are accepted.
 */
#include "winconfig/text.h"

uint16_t TextLength(const char* text, uint16_t capacity) {
  uint16_t length = 0;
  while (length < capacity && text[length] != 0) {
    ++length;
  }
  return length;
}

bool TextCopy(char* target, uint16_t targetCapacity, const char* source, uint16_t sourceLimit) {
  if (targetCapacity == 0) {
    return TextLength(source, sourceLimit) == 0;
  }
  // Emptying the target makes the append start at place 0. A source that begins at target would be
  // emptied too.
  target[0] = 0;
  return TextAppend(target, targetCapacity, source, sourceLimit);
}

bool TextAppend(char* target, uint16_t targetCapacity, const char* source, uint16_t sourceLimit) {
  if (targetCapacity == 0) {
    return TextLength(source, sourceLimit) == 0;
  }
  uint16_t end = TextLength(target, targetCapacity);
  bool cut = false;
  if (end == targetCapacity) {
    // A target without its NUL fills its array: it loses its last place to the NUL.
    end = static_cast<uint16_t>(targetCapacity - 1);
    cut = true;
  }
  uint16_t i = 0;
  // One place stays free for the NUL: appending cde to ab in 4 places stores abc and answers
  // FALSE, because d is left over.
  while (i < sourceLimit && source[i] != 0 && end < targetCapacity - 1) {
    target[end++] = source[i++];
  }
  target[end] = 0;
  return !cut && (i == sourceLimit || source[i] == 0);
}

char UpperCaseChar(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

bool TextEqual(const char* a, uint16_t aLimit, const char* b, uint16_t bLimit) {
  uint16_t i = 0;
  for (;;) {
    // Only ending together is a match: AB cut off by a limit of 2 equals AB with a NUL, but not
    // ABC.
    bool aEnded = i >= aLimit || a[i] == 0;
    bool bEnded = i >= bLimit || b[i] == 0;
    if (aEnded || bEnded) {
      return aEnded && bEnded;
    }
    if (a[i] != b[i]) {
      return false;
    }
    ++i;
  }
}
