#include "platform/host/dos/command_interpreter.h"

#include <string.h>

#include "platform/dos_errors.h"
#include "platform/dos_services.h"
#include "platform/host/dos/dos_names.h"
#include "platform/host/dos/dos_path.h"
#include "platform/host/dos/file_services.h"

// A command tail holds a count byte, at most 127 characters and the CR in its 128 bytes.
constexpr size_t CommandTailTextMax = 127;

void Say(const CommandOutput& output, const std::string& message) {
  if (!output.open) return;
  std::string line = message + "\r\n";
  uint16_t written;
  DosWriteFile(output.handle, line.data(), static_cast<uint16_t>(line.size()), &written);
}

void SplitFolder(const std::string& path, std::string* folder, std::string* name) {
  size_t cut = path.find_last_of("\\:");
  *folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  *name = cut == std::string::npos ? path : path.substr(cut + 1);
}

static bool IsDelimiter(char ch) { return strchr(" \t,;=", ch) != nullptr && ch != '\0'; }

namespace {
struct ParsedLine {
  std::string command;  // the line without its redirections
  std::string outputName;
  bool append = false;
  bool unsupported = false;  // a pipe or an input redirection
  bool noName = false;       // a '>' without a name
};
}  // namespace

// Takes the redirections out of the line, wherever they stand, as COMMAND.COM does; the
// last output redirection wins.
static ParsedLine ParseRedirection(const std::string& line) {
  ParsedLine parsed;
  for (size_t at = 0; at < line.size();) {
    char ch = line[at];
    if (ch == '|' || ch == '<') {
      parsed.unsupported = true;
      ++at;
      continue;
    }
    if (ch != '>') {
      parsed.command += ch;
      ++at;
      continue;
    }
    ++at;
    parsed.append = at < line.size() && line[at] == '>';
    if (parsed.append) ++at;
    while (at < line.size() && IsDelimiter(line[at])) ++at;
    size_t start = at;
    while (at < line.size() && !IsDelimiter(line[at]) && strchr("<>|", line[at]) == nullptr) ++at;
    parsed.outputName = line.substr(start, at - start);
    if (parsed.outputName.empty()) parsed.noName = true;
    parsed.command += ' ';
  }
  return parsed;
}

// Words end at the delimiters; a '/' begins a new word, a switch.
static std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : text) {
    if (IsDelimiter(ch) || ch == '/') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (ch != '/') continue;
    }
    word += ch;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

static bool OpenOutput(const ParsedLine& parsed, CommandOutput* output) {
  if (parsed.outputName.empty()) return true;
  const char* name = parsed.outputName.c_str();
  uint16_t error = DosErrorFileNotFound;
  if (parsed.append) {
    error = DosOpenWithAccess(name, DosAccess::Write, &output->handle);
    uint32_t end;
    if (error == DosErrorNone) DosMoveFilePointer(output->handle, 2, 0, &end);
  }
  if (error == DosErrorFileNotFound) error = DosCreateFile(name, &output->handle);
  output->open = error == DosErrorNone;
  return output->open;
}

void RunCommandLine(const std::string& line) {
  ParsedLine parsed = ParseRedirection(line);
  CommandOutput output;
  // Without a place for the output, COMMAND.COM runs nothing.
  if (parsed.noName || !OpenOutput(parsed, &output)) return;
  std::vector<std::string> words = SplitWords(parsed.command);
  // Pipes and input would need programs we do not have: the line runs not at all.
  if (parsed.unsupported) {
    Say(output, "Bad command or file name");
  } else if (!words.empty()) {
    std::string command = DosUpper(words[0]);
    CommandArguments arguments(words.begin() + 1, words.end());
    void (*run)(const CommandArguments&, const CommandOutput&) = nullptr;
    if (command == "COPY") run = RunCopy;
    if (command == "DEL" || command == "ERASE") run = RunDelete;
    if (command == "REN" || command == "RENAME") run = RunRename;
    if (run == nullptr) {
      Say(output, "Bad command or file name");
    } else {
      const std::string* badSwitch = nullptr;
      for (const std::string& argument : arguments)
        if (badSwitch == nullptr && argument[0] == '/') badSwitch = &argument;
      if (badSwitch != nullptr)
        Say(output, "Invalid switch - " + *badSwitch);
      else
        run(arguments, output);
    }
  }
  if (output.open) DosCloseFile(output.handle);
}

static bool IsCommandInterpreter(const char* program) {
  size_t length = strnlen(program, DosPathMax + 1);
  if (length > DosPathMax) return false;
  std::string folder, name;
  SplitFolder(std::string(program, length), &folder, &name);
  return SameDosName(name, "COMMAND.COM");
}

uint16_t DosLoadAndExecute(const char* program, const ExecParameterBlock* block) {
  if (program == nullptr || !IsCommandInterpreter(program)) return DosErrorFileNotFound;
  if (block == nullptr || block->commandTail == nullptr) return DosErrorInvalidFunction;
  const uint8_t* tail = block->commandTail;
  size_t count = tail[0] < CommandTailTextMax ? tail[0] : CommandTailTextMax;
  std::string text;
  for (size_t i = 1; i <= count && tail[i] != '\r'; ++i) text += static_cast<char>(tail[i]);

  size_t at = text.find_first_not_of(" \t");
  // Without /C the interpreter would wait for commands from a console we do not have.
  if (at != std::string::npos && text.size() >= at + 2 && text[at] == '/' &&
      DosUpper(text[at + 1]) == 'C')
    RunCommandLine(text.substr(at + 2));
  return DosErrorNone;
}
