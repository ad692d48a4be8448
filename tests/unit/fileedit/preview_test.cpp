// The passes previewed, as a dry run runs them: on every golden input they read the file as
// always, write no work file and leave a stale one alone, and hand over exactly the lines
// their work file then gets that the input did not have.
#include <map>
#include <string>
#include <vector>

#include "fileedit_fixture.h"
#include "winconfig/boot_entries.h"
#include "winconfig/line_layer.h"
#include "winconfig/settings_section.h"
#include "winconfig/setup_inf.h"

namespace {

std::vector<std::pair<std::string, std::string>> handed;

void Collect(const char* file, const char* line) {
  std::string text;
  for (const char* at = line; *at != EOL && *at != 0; ++at) text += *at;
  handed.emplace_back(file, text);
}

bool WriteSection(const char* windowsDir) {
  return CreateSettingsSection(windowsDir, MouseSettings{SerialCom2, West, 2});
}

// The text lines of a file before its end mark, read as the file layer reads them (CR LF,
// a lone CR or a lone LF end a line), as counted lines.
std::map<std::string, int> Lines(const std::string& bytes) {
  std::map<std::string, int> lines;
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line += text[i];
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++lines[line];
    line.clear();
  }
  if (!line.empty()) ++lines[line];
  return lines;
}

struct Pass {
  bool (*run)(const char* windowsDir);
  const char* file;  // as the observer names it
  const char* input;
  const char* work;
  const char* golden;
  const char* extension;
  std::vector<const char*> cases;
};

}  // namespace

using PreviewTest = FileEditTest;

TEST_F(PreviewTest, PassesHandOverTheLinesTheyAddAndWriteNothing) {
  const Pass passes[] = {
      {UpdateSetupInf, "SYSTEM\\SETUP.INF", "WINDOWS/SYSTEM/SETUP.INF", "WINDOWS/SYSTEM/SETUP.TVB",
       "setup_inf/", ".inf",
       {"older_entry", "header_lower_indented", "section_last", "section_last_entry_unended",
        "second_header", "mixed_line_ends", "long_lines", "header_behind_blanks",
        "text_behind_end_mark", "no_section", "empty"}},
      {UpdateBootEntries, "SYSTEM.INI", "WINDOWS/SYSTEM.INI", "WINDOWS/SYSTEM.TVB",
       "boot_entries/", ".ini",
       {"standard", "description_first", "case_and_blanks", "later_entries_kept", "long_lines",
        "headers_behind_blanks", "text_behind_end_mark", "no_description", "empty"}},
      {WriteSection, "SYSTEM.INI", "WINDOWS/SYSTEM.INI", "WINDOWS/SYSTEM.TVB",
       "settings_section/", ".ini",
       {"middle", "twice", "followed_by_section", "empty", "last_line_unended", "empty_runs",
        "header_forms", "long_lines", "written_before", "text_behind_end_mark"}},
  };
  for (const Pass& pass : passes) {
    for (const char* name : pass.cases) {
      SCOPED_TRACE(std::string(pass.golden) + name);
      const std::string input = Golden(std::string(pass.golden) + name + pass.extension);
      Write(pass.input, input);
      const std::string stale(5000, '#');
      Write(pass.work, stale);
      handed.clear();
      SetAddedLineObserver(Collect);
      const bool previewed = pass.run(WindowsDir);
      SetAddedLineObserver(nullptr);
      EXPECT_EQ(Read(pass.input), input);
      EXPECT_EQ(Read(pass.work), stale) << "a work file that stands is not the preview's";

      std::remove(Host(pass.work).c_str());
      EXPECT_EQ(pass.run(WindowsDir), previewed) << "the preview answers as the pass does";
      if (!previewed) {
        continue;
      }
      // Every line handed over is in the work file, and every line the work file has beyond
      // the input's is one handed over.
      std::map<std::string, int> added = Lines(Read(pass.work));
      for (const auto& [line, count] : Lines(input)) added[line] -= count;
      std::map<std::string, int> told;
      for (const auto& [file, line] : handed) {
        EXPECT_EQ(file, pass.file);
        ++told[line];
        EXPECT_GT(Lines(Read(pass.work))[line], 0) << "handed over, not written: " << line;
      }
      for (const auto& [line, count] : added) {
        EXPECT_LE(count, told[line]) << "written, not handed over: " << Shown(line);
      }
    }
  }
}
