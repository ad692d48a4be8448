#pragma once
// DOS file names: the 8.3 rules, letter case, device names and wildcard patterns.
#include <string>

constexpr size_t DosBaseNameMax = 8;
constexpr size_t DosExtensionMax = 3;
// The 11 characters of a name in directory-entry form: base and extension, blank-padded.
constexpr size_t DosPatternSize = 11;

char DosUpper(char ch);
std::string DosUpper(const std::string& text);
// Equal when a..z and A..Z are taken for the same letter; every other byte must match.
bool SameDosName(const std::string& a, const std::string& b);

// A name DOS could store: a base of 1 to 8 and an extension of up to 3 allowed characters,
// no wildcards. "." and ".." are not names.
bool IsValidDosName(const std::string& component);
// The name as a directory entry holds it: upper case, a trailing dot dropped.
std::string CanonicalDosName(const std::string& component);
// NUL, CON, AUX, PRN, COMn, LPTn, with any extension: DOS finds these devices in every folder.
bool IsDeviceName(const std::string& component);

bool HasWildcards(const std::string& text);
// Turns a name with * and ? into directory-entry form; FALSE when DOS could not parse it.
bool MakeDosPattern(const std::string& name, char pattern[DosPatternSize]);
// TRUE when the (valid DOS) name fits the pattern, letter case aside.
bool MatchesDosPattern(const char pattern[DosPatternSize], const std::string& name);
// TRUE for a pattern of wildcards only: it takes every file of a folder.
bool PatternTakesAll(const char pattern[DosPatternSize]);
