/*
 * Decides which names are valid DOS names, brings them to upper case and matches them against
 * wildcards. Names and wildcards both go through MakeDosPattern into the same fixed layout, base
 * field then extension field, padded with blanks, so that matching is a comparison position by
 * position. Nothing here touches the disk or keeps state between calls.
 */
#include "platform/host/dos/dos_names.h"

#include <string.h>

// Only ASCII letters change, whatever the host's locale; bytes from 0x80 up stay as they are.
char DosUpper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::string DosUpper(const std::string& text) {
  std::string upper = text;
  for (char& ch : upper) ch = DosUpper(ch);
  return upper;
}

bool SameDosName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (DosUpper(a[i]) != DosUpper(b[i])) return false;
  return true;
}

// Characters that cannot stand in a DOS name; a host '/' among them keeps every name
// inside its folder.
static bool IsNameChar(char ch) {
  unsigned char byte = static_cast<unsigned char>(ch);
  // The cast to unsigned keeps bytes from 0x80 up out of this test where char is signed. Zero must
  // be refused here, since strchr would find it as the end of its list.
  if (byte <= 0x20 || byte == 0x7F) return false;
  return strchr("\"*+,./:;<=>?[\\]|", ch) == nullptr;
}

// Splits at the one dot allowed; FALSE when a part is empty where it may not be or too long.
static bool SplitName(const std::string& component, std::string* base, std::string* extension) {
  size_t dot = component.find('.');
  *base = component.substr(0, dot);
  *extension = dot == std::string::npos ? std::string() : component.substr(dot + 1);
  if (dot != std::string::npos && extension->find('.') != std::string::npos) return false;
  // "NAME." passes with an empty extension, ".TXT" fails for its empty base.
  return !base->empty() && base->size() <= DosBaseNameMax && extension->size() <= DosExtensionMax;
}

bool IsValidDosName(const std::string& component) {
  std::string base, extension;
  if (!SplitName(component, &base, &extension)) return false;
  for (char ch : base)
    if (!IsNameChar(ch)) return false;
  for (char ch : extension)
    if (!IsNameChar(ch)) return false;
  return true;
}

std::string CanonicalDosName(const std::string& component) {
  std::string name = DosUpper(component);
  // "name." and "NAME" both become "NAME".
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

bool IsDeviceName(const std::string& component) {
  // The extension does not count: "nul.txt" is the device NUL.
  std::string base = DosUpper(component.substr(0, component.find('.')));
  static const char* const devices[] = {"NUL",  "CON",  "AUX",  "PRN",  "COM1", "COM2",
                                        "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  for (const char* device : devices)
    if (base == device) return true;
  return false;
}

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Fills one field of the pattern; a * stands for the rest of the field.
static bool MakeField(const std::string& part, char* field, size_t width) {
  size_t out = 0;
  for (char ch : part) {
    if (ch == '*') {
      while (out < width) field[out++] = '?';
      // What follows the * in this field is dropped: "A*B" fills the field just as "A*" does.
      return true;
    }
    if (out == width || (ch != '?' && !IsNameChar(ch))) return false;
    field[out++] = DosUpper(ch);
  }
  while (out < width) field[out++] = ' ';
  return true;
}

bool MakeDosPattern(const std::string& name, char pattern[DosPatternSize]) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  // Without a dot the extension field is all blanks, so "*" matches only names without an
  // extension, while "*.*" matches those with one too.
  if (base.empty() || extension.find('.') != std::string::npos) return false;
  return MakeField(base, pattern, DosBaseNameMax) &&
         MakeField(extension, pattern + DosBaseNameMax, DosExtensionMax);
}

bool MatchesDosPattern(const char pattern[DosPatternSize], const std::string& name) {
  char entry[DosPatternSize];
  // The validity test comes first because MakeDosPattern would accept a * or ? in the name.
  if (!IsValidDosName(name) || !MakeDosPattern(name, entry)) return false;
  for (size_t i = 0; i < DosPatternSize; ++i)
    if (pattern[i] != '?' && pattern[i] != entry[i]) return false;
  return true;
}

bool PatternTakesAll(const char pattern[DosPatternSize]) {
  for (size_t i = 0; i < DosPatternSize; ++i)
    if (pattern[i] != '?') return false;
  return true;
}
