#pragma once
// What the removal tests share: texts of Windows files, trees of real folders, and the
// installation and removal as the installer runs them.
#include <map>
#include <string>
#include <vector>

#include "winconfig/removal.h"

std::string ReadHost(const std::string& path);
// LF line ends as CR LF.
std::string Crlf(const std::string& text);
// text with its first from replaced by to (a test failure when there is none).
std::string Replaced(std::string text, const std::string& from, const std::string& to);
// The lines as the edits read them, without the two things a round trip may change: the
// final 1Ah, and the line end of the last line.
std::vector<std::string> Lines(std::string bytes);
// Every file under folder by its relative name, folders left out.
std::map<std::string, std::string> TreeOf(const std::string& folder);
// "" when both trees hold the same files with the same bytes; otherwise what differs, by
// name, from the first differing byte on.
std::string TreeDifference(const std::map<std::string, std::string>& actual,
                           const std::map<std::string, std::string>& expected);
// A SYSTEM.INI with LF line ends, shaped like the sample's where the removal looks.
std::string SampleLike();

// The installation's file steps in the installer's order, its driver step included, with
// the settings a serial mouse on COM2 has; TRUE when each succeeded.
bool InstallSteps(const char* windowsDir);
// RemoveDriver, then TMOUSE.SAV deleted as the control deletes it.
RunOutcome RemoveAsTheControlDoes(const char* windowsDir);
