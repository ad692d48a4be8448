// The edit passes on large files through the file layer and the DOS personality, against
// cp copying the same file in the same run; and the system calls each pass makes per
// kilobyte. Prints figures only: nothing here passes or fails.
//
//   edit_passes_bench [folder]   (a scratch folder is made in it, default the temp folder)
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/dos/drives.h"
#include "platform/host/dos/fault_hook.h"
#include "platform/testing/test_platform.h"
#include "winconfig/boot_entries.h"
#include "winconfig/commands.h"
#include "winconfig/settings_section.h"
#include "winconfig/setup_inf.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int Rounds = 9;
const char* const Environment[] = {"COMSPEC=Z:\\COMMAND.COM", nullptr};

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A SETUP.INF of about size bytes: many sections of driver lists, the pointing device
// section near the end.
std::string LargeSetupInf(size_t size) {
  std::string text = "[setup]\r\n    help = setup.hlp\r\n\r\n";
  for (int section = 0; text.size() < size - 4096; ++section) {
    text += "[section" + std::to_string(section) + "]\r\n";
    for (int entry = 0; entry < 40; ++entry)
      text += "drv" + std::to_string(entry) + " = 1:driver" + std::to_string(entry) +
              ".drv, \"A driver of some kind, number " + std::to_string(entry) + "\", x:*vdd\r\n";
    text += "\r\n";
  }
  text += "[pointing.device]\r\n"
          "ps2mouse = 1:mouse.drv, \"PS/2 mouse\", x:*vmd\r\n"
          "tmouse   = tmouse.drv,  \"an older entry\", x:*vmd,mouse\r\n"
          "nomouse  = 1:nomouse.drv, \"No mouse\", x:*vmd\r\n\r\n"
          "[keyboard.drivers]\r\nkbd = 1:keyboard.drv\r\n";
  while (text.size() < size) text += "; filler of the last section\r\n";
  return text;
}

// A SYSTEM.INI of about size bytes: the boot sections first, then many others, an old
// settings section in the middle.
std::string LargeSystemIni(size_t size) {
  std::string text = "[boot]\r\nshell=progman.exe\r\nmouse.drv=mouse.drv\r\ndisplay.drv=vga.drv\r\n\r\n"
                     "[boot.description]\r\nmouse.drv=Standard mouse, PS/2 port\r\n\r\n";
  for (int section = 0; text.size() < size; ++section) {
    if (section == 500) text += "[Tarvmouse]\r\nTYPE=2\r\nPORT=1\r\nBUTTONS=3\r\nORIENTATION=1\r\n\r\n";
    text += "[386Enh.part" + std::to_string(section) + "]\r\n";
    for (int entry = 0; entry < 20; ++entry)
      text += "device" + std::to_string(entry) + "=*vpicd,*vtd,*reboot,*vdmad,*vsd\r\n";
    text += "\r\n";
  }
  return text;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Seconds for one cp of from to to, a process of its own as from a shell.
double TimeCp(const fs::path& from, const fs::path& to) {
  std::string source = from.string(), target = to.string();
  char* arguments[] = {const_cast<char*>("cp"), source.data(), target.data(), nullptr};
  double start = Now();
  pid_t child;
  if (posix_spawnp(&child, "cp", nullptr, nullptr, arguments, environ) != 0) return -1;
  int status;
  waitpid(child, &status, 0);
  double took = Now() - start;
  fs::remove(to);
  return took;
}

uint32_t reads = 0, writes = 0, others = 0;

int CountCall(HostOperation operation, uint32_t, const char*) {
  if (operation == HostOperation::Read) {
    ++reads;
  } else if (operation == HostOperation::Write) {
    ++writes;
  } else {
    ++others;
  }
  return 0;
}

struct Pass {
  const char* name;
  const char* input;  // relative to the Windows folder
  const char* work;
  std::function<bool()> run;
};

}  // namespace

int main(int argc, char** argv) {
  fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  fs::path root = base / ("tarvset-bench-" + std::to_string(getpid()));
  fs::path windows = root / "WINDOWS";
  fs::create_directories(windows / "SYSTEM");
  const std::string setupInf = LargeSetupInf(4u << 20);
  const std::string systemIni = LargeSystemIni(1u << 20);
  WriteFile(windows / "SYSTEM" / "SETUP.INF", setupInf);
  WriteFile(windows / "SYSTEM.INI", systemIni);

  TestPlatformReset();
  MapDrive('C', root.c_str());
  SetCurrentDrive('C');
  TestSetEnvironment(Environment);
  TestSetMouse(true, 0xFFFF, 4);
  StartCommandExecution();
  StartMouseDetection();

  const Pass passes[] = {
      {"UpdateSetupInf", "SYSTEM/SETUP.INF", "SYSTEM/SETUP.TVB",
       [] { return UpdateSetupInf("C:\\WINDOWS"); }},
      {"UpdateBootEntries", "SYSTEM.INI", "SYSTEM.TVB",
       [] { return UpdateBootEntries("C:\\WINDOWS"); }},
      {"CreateSettingsSection", "SYSTEM.INI", "SYSTEM.TVB",
       [] { return CreateSettingsSection("C:\\WINDOWS", {SerialCom1, North, 3}); }},
  };

  printf("%-22s %9s %10s %10s %7s %12s %12s %12s\n", "pass", "input KB", "pass ms", "cp ms",
         "ratio", "reads/KB", "writes/KB", "others");
  for (const Pass& pass : passes) {
    const fs::path input = windows / pass.input;
    const double kilobytes = static_cast<double>(fs::file_size(input)) / 1024;
    std::vector<double> passTimes, copyTimes;
    bool succeeded = true;
    for (int round = 0; round < Rounds; ++round) {
      // Alternating, so that both see the same state of the page cache.
      copyTimes.push_back(TimeCp(input, root / "copy"));
      reads = writes = others = 0;
      SetHostFaultHook(CountCall);
      double start = Now();
      succeeded = pass.run() && succeeded;
      passTimes.push_back(Now() - start);
      SetHostFaultHook(nullptr);
      fs::remove(windows / pass.work);
    }
    const double passMs = Median(passTimes) * 1000, copyMs = Median(copyTimes) * 1000;
    printf("%-22s %9.0f %10.2f %10.2f %7.2f %12.3f %12.3f %12u%s\n", pass.name, kilobytes,
           passMs, copyMs, passMs / copyMs, reads / kilobytes, writes / kilobytes, others,
           succeeded ? "" : "  (the pass failed!)");
  }
  printf("(medians of %d rounds; cp is a process of its own, as from a shell; reads and writes\n"
         " are the DOS personality's read(2) and write(2) calls in one pass, others its open,\n"
         " stat, seek, close and directory calls)\n",
         Rounds);
  UnmapAllDrives();
  fs::remove_all(root);
  return 0;
}
