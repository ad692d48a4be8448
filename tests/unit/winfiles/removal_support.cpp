/*
 * Reads and compares real files as whole byte strings, so that a lost CR or an added 1Ah shows up
 * in a test. Expected texts are written with LF, edited by first match and then turned into CR LF;
 * folders become maps from name to bytes, which a report compares. The install and remove
 * sequences work directly on the given Windows folder and keep no state here, so a test takes its
 * snapshots around them.
 */
#include "removal_support.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>

#include "control/driver_step.h"
#include "tests/support/windows_starts.h"
#include "winconfig/boot_entries.h"
#include "winconfig/driver_copy.h"
#include "winconfig/saved_values.h"
#include "winconfig/settings_section.h"
#include "winconfig/setup_inf.h"

// A file that cannot be opened gives "", the same as an empty one.
std::string ReadHost(const std::string& path) {
  std::string bytes;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, n);
    fclose(file);
  }
  return bytes;
}

// Expects bare LF: a CR already there is kept, so "a\r\n" would become "a\r\r\n".
std::string Crlf(const std::string& text) {
  std::string bytes;
  for (char ch : text) {
    if (ch == '\n') bytes += '\r';
    bytes += ch;
  }
  return bytes;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::vector<std::string> Lines(std::string bytes) {
  // The 1Ah stands behind the last line end, so it has to go first. Only one line end is taken:
  // "a\r\n\r\n\x1a" becomes "a\r\n", and a lost empty line still counts as a difference.
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0) {
    bytes.resize(bytes.size() - 2);
  } else if (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n')) {
    bytes.pop_back();
  }
  return windows_starts::SplitAtLineEnds(bytes);
}

std::map<std::string, std::string> TreeOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), folder).string()] = ReadHost(entry.path());
    }
  }
  return files;
}

static std::string Shown(const std::string& bytes, size_t from) {
  std::string text;
  for (size_t i = from; i < bytes.size() && i < from + 60; ++i) {
    // Unsigned, or a byte from 80h up could turn negative and print as more than two hex digits.
    const unsigned char ch = static_cast<unsigned char>(bytes[i]);
    if (ch >= 0x20 && ch < 0x7F) {
      text += static_cast<char>(ch);
    } else {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\x%02X", ch);
      text += escaped;
    }
  }
  return text;
}

std::string TreeDifference(const std::map<std::string, std::string>& actual,
                           const std::map<std::string, std::string>& expected) {
  std::string report;
  for (const auto& [name, bytes] : expected) {
    if (!actual.count(name)) {
      report += name + " is missing\n";
      continue;
    }
    const std::string& now = actual.at(name);
    if (now == bytes) continue;
    // Stops at the end of the shorter text: "ab" against "ab\x1a" differs at byte 2, shown as ""
    // and "\x1A".
    size_t at = 0;
    while (at < now.size() && at < bytes.size() && now[at] == bytes[at]) ++at;
    report += name + " differs at byte " + std::to_string(at) + ": \"" + Shown(now, at) +
              "\", expected \"" + Shown(bytes, at) + "\"\n";
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.count(name)) report += name + " is there too\n";
  }
  return report;
}

std::string SampleLike() {
  return "[boot]\nshell=progman.exe\nmouse.drv=mouse.drv\ndisplay.drv=vga.drv\n"
         "[keyboard]\ntype=4\n"
         "[boot.description]\nkeyboard.typ=Enhanced\nmouse.drv=Serial\n"
         "[386Enh]\nmouse=*vmd\n";
}

bool InstallSteps(const char* windowsDir) {
  const MouseSettings settings = {SerialCom2, West, 2};
  // The first failure ends the chain, so work files are committed only after both edits succeeded.
  return CopyDriverKeepingValues(windowsDir) == DriverCopied && UpdateSetupInf(windowsDir) &&
         UpdateBootEntries(windowsDir) && CommitWorkFiles(windowsDir, true) &&
         WriteSettings(windowsDir, settings);
}

RunOutcome RemoveAsTheControlDoes(const char* windowsDir) {
  const RunOutcome outcome = RemoveDriver(windowsDir);
  // Any other outcome leaves TMOUSE.SAV for a later removal.
  if (outcome == OutcomeRemoved && !DeleteSavedValues(windowsDir)) {
    return OutcomeNotRemoved;
  }
  return outcome;
}
