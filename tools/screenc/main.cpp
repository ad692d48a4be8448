// screenc: compiles screen sources into a screen file, or a screen file back into sources.
//   screenc [--installer] -o FILE.SCR SOURCE.scrtxt...
//   screenc --decompile FILE.SCR OUTDIR
//   screenc --catalogue FILE.json
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue_json.h"
#include "screen_source.h"

namespace {

bool ReadWholeFile(const std::filesystem::path& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Through a temporary file, so that a failed run never leaves a half-written output that
// the build would take as up to date.
bool WriteWholeFile(const std::filesystem::path& path, const std::string& contents) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

int Usage() {
  std::cerr << "usage: screenc [--installer] -o FILE.SCR SOURCE.scrtxt...\n"
               "       screenc --decompile FILE.SCR OUTDIR\n"
               "       screenc --catalogue FILE.json\n";
  return 2;
}

int Report(const screenc::Messages& messages) {
  for (const std::string& message : messages) std::cerr << message << "\n";
  return 1;
}

int Compile(bool installer, const std::string& output, const std::vector<std::string>& inputs) {
  std::vector<screenc::Source> sources;
  for (const std::string& input : inputs) {
    screenc::Source source{std::filesystem::path(input).filename().string(), {}};
    if (!ReadWholeFile(input, source.text)) return Report({input + ": cannot be read"});
    sources.push_back(std::move(source));
  }
  screenc::Messages messages;
  std::vector<uint8_t> file;
  if (!screenc::CompileSources(sources, installer, file, messages)) return Report(messages);
  if (!WriteWholeFile(output, std::string(file.begin(), file.end())))
    return Report({output + ": cannot be written"});
  return 0;
}

int Decompile(const std::string& input, const std::filesystem::path& outdir) {
  std::string contents;
  if (!ReadWholeFile(input, contents)) return Report({input + ": cannot be read"});
  screenc::Messages messages;
  std::vector<screenc::Screen> screens;
  const std::string name = std::filesystem::path(input).filename().string();
  if (!screenc::ReadScreenFile(std::vector<uint8_t>(contents.begin(), contents.end()), name,
                               screens, messages))
    return Report(messages);
  std::error_code error;
  std::filesystem::create_directories(outdir, error);
  for (const screenc::Screen& screen : screens) {
    char fileName[32];
    std::snprintf(fileName, sizeof fileName, "%02d.scrtxt", screen.number);
    const std::string text = "# Screen " + std::to_string(screen.number) + " of " + name + ".\n" +
                             screenc::FormatScreen(screen);
    if (!WriteWholeFile(outdir / fileName, text))
      return Report({(outdir / fileName).string() + ": cannot be written"});
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--decompile") return Decompile(args[1], args[2]);
  if (args.size() == 2 && args[0] == "--catalogue") {
    if (!WriteWholeFile(args[1], screenc::CatalogueJson()))
      return Report({args[1] + ": cannot be written"});
    return 0;
  }
  bool installer = false;
  std::string output;
  std::vector<std::string> inputs;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--installer") {
      installer = true;
    } else if (args[i] == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Usage();
    } else {
      inputs.push_back(args[i]);
    }
  }
  if (output.empty() || inputs.empty()) return Usage();
  return Compile(installer, output, inputs);
}
