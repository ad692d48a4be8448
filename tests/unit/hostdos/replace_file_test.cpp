// The replace service: one rename over the old file, through a link to the file it names,
// and by a copy beside a target on another file system; and DOS's order by renames. Looked
// at before every host operation, and with each operation failing in turn, the name always
// holds a whole file.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hostdos_fixture.h"
#include "platform/dos/replace_in_dos_order.h"
#include "platform/dos_services.h"
#include "platform/host/dos/fault_hook.h"

namespace {

using ReplaceFile = HostDosTest;
using Names = std::vector<std::string>;

const std::string Old = "old SYSTEM.INI";
const std::string New = "new SYSTEM.INI, a little longer";
const char* const Work = "C:\\WINDOWS\\SYSTEM.TVB";
const char* const Current = "C:\\WINDOWS\\system.ini";
const char* const Aside = "C:\\WINDOWS\\SYSTEM.TVO";

std::function<void()> observe;
uint32_t failAt = 0;
int acrossDevices = 0;  // renames still to be refused as from another file system

int Hook(HostOperation operation, uint32_t number, const char*) {
  if (observe) observe();
  if (number == failAt) return operation == HostOperation::Rename ? EACCES : EIO;
  if (operation == HostOperation::Rename && acrossDevices > 0) {
    --acrossDevices;
    return EXDEV;
  }
  return 0;
}

std::string LinkOf(const std::string& path) {
  char target[4096];
  ssize_t length = readlink(path.c_str(), target, sizeof target);
  return length < 0 ? "<not a link>" : std::string(target, static_cast<size_t>(length));
}

mode_t ModeOf(const std::string& path) {
  struct stat status = {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// What SYSTEM.INI may be, and where its content lies on the host.
struct Shape {
  const char* name;
  const char* link;    // what c/WINDOWS/SYSTEM.INI links to; nullptr: a plain file or none
  const char* file;    // the file behind the name, below the root
  bool before;         // that file is there before the replacement
  bool acrossDevices;  // the rename into its folder is refused as across file systems
};

const Shape Shapes[] = {
    {"plain file", nullptr, "c/WINDOWS/SYSTEM.INI", true, false},
    {"no file yet", nullptr, "c/WINDOWS/SYSTEM.INI", false, false},
    {"link into another folder", "../CONFIG/system.ini", "c/CONFIG/system.ini", true, false},
    {"link to a file on another file system", "../CONFIG/system.ini", "c/CONFIG/system.ini", true,
     true},
    {"link to a file not there yet", "../CONFIG/system.ini", "c/CONFIG/system.ini", false, false},
};

class ReplaceShapes : public HostDosTest {
 protected:
  void Prepare(const Shape& shape) {
    Reset("c");
    MakeFolder("c/WINDOWS");
    MakeFolder("c/CONFIG");
    if (shape.link != nullptr) {
      ASSERT_EQ(symlink(shape.link, Host("c/WINDOWS/SYSTEM.INI").c_str()), 0);
    }
    if (shape.before) Write(shape.file, Old, 0640);
    Write("c/WINDOWS/SYSTEM.TVB", New, 0600);
    acrossDevices = shape.acrossDevices ? 1 : 0;
    failAt = 0;
  }
  // The content the name gives, as Windows would read it.
  std::string AtName(const Shape& shape) const {
    return Exists(shape.file) ? Read(shape.file) : "<none>";
  }
  // Nothing but the file and its link: no copy or work file left over.
  void ExpectTidy(const Shape& shape, bool workLeft, const std::string& where) {
    Names windows = {"SYSTEM.INI"};
    if (workLeft) windows.push_back("SYSTEM.TVB");
    if (shape.link == nullptr && !Exists(shape.file)) windows.erase(windows.begin());
    EXPECT_EQ(Listing("c/WINDOWS"), windows) << where;
    EXPECT_EQ(Listing("c/CONFIG"), shape.link != nullptr && Exists(shape.file)
                                       ? Names{"system.ini"}
                                       : Names{})
        << where;
  }
};

TEST_F(ReplaceShapes, TheNameHoldsTheOldOrTheNewFileAtEveryStep) {
  for (const Shape& shape : Shapes) {
    Prepare(shape);
    const std::string before = AtName(shape);
    Names seen;
    observe = [&] {
      std::string now = AtName(shape);
      if (now != before && now != New) seen.push_back(now);
    };
    SetHostFaultHook(Hook);
    uint32_t start = HostOperationCount();
    EXPECT_EQ(DosReplaceFile(Work, Current, Aside), 0) << shape.name;
    uint32_t operations = HostOperationCount() - start;
    SetHostFaultHook(nullptr);
    observe = nullptr;
    EXPECT_EQ(seen, Names{}) << shape.name;
    EXPECT_EQ(AtName(shape), New) << shape.name;
    EXPECT_EQ(LinkOf(Host("c/WINDOWS/SYSTEM.INI")),
              shape.link != nullptr ? shape.link : "<not a link>")
        << shape.name;
    if (shape.acrossDevices) {
      EXPECT_EQ(ModeOf(Host(shape.file)), 0640u) << shape.name << ": the target's mode stays";
    }
    ExpectTidy(shape, false, shape.name);

    // Each operation failing in turn: the old file and the work file stand, or the new file
    // alone, and nothing else is left.
    for (uint32_t n = 1; n <= operations; ++n) {
      Prepare(shape);
      std::string where = std::string(shape.name) + ", operation " + std::to_string(n) + " fails";
      SetHostFaultHook(Hook);
      failAt = HostOperationCount() + n;
      uint16_t error = DosReplaceFile(Work, Current, Aside);
      SetHostFaultHook(nullptr);
      bool workLeft = Exists("c/WINDOWS/SYSTEM.TVB");
      // A step done whose folder could not be brought to the disk is reported failed; so is
      // a copy across devices that took the target's place before its work file could go.
      if (error == 0 || !workLeft) {
        EXPECT_EQ(AtName(shape), New) << where;
        EXPECT_FALSE(workLeft) << where;
      } else {
        EXPECT_TRUE(AtName(shape) == before || (shape.acrossDevices && AtName(shape) == New))
            << where << ": " << AtName(shape);
        EXPECT_EQ(Read("c/WINDOWS/SYSTEM.TVB"), New) << where;
      }
      ExpectTidy(shape, workLeft, where);
    }
  }
}

// What DOS could not replace is refused, and nothing changes.
TEST_F(ReplaceFile, RefusesWhatDosCouldNotReplace) {
  struct Case {
    const char* work;
    const char* current;
    uint16_t error;
  } const cases[] = {
      {"C:\\W\\MISSING.TVB", "C:\\W\\SYSTEM.INI", 2},
      {"C:\\W\\SYSTEM.TVB", "C:\\W\\READONLY.INI", 5},
      {"C:\\W\\SYSTEM.TVB", "C:\\W\\FOLDER", 5},
      {"C:\\W\\FOLDER", "C:\\W\\SYSTEM.INI", 5},
      {"C:\\W\\SYSTEM.TVB", "C:\\W\\TWICE.INI", 5},
      {"C:\\W\\SYSTEM.TVB", "C:\\W\\OUT.INI", 5},
      {"C:\\W\\SYSTEM.TVB", "C:\\W\\NUL", 5},
      {"C:\\W\\SYSTEM.TVB", "D:\\SYSTEM.INI", 17},
  };
  MakeFolder("outside");
  Write("outside/secret.ini", "secret");
  MakeFolder("c/W/FOLDER");
  Write("c/W/SYSTEM.TVB", New);
  Write("c/W/SYSTEM.INI", Old);
  Write("c/W/READONLY.INI", Old, 0444);
  Write("c/W/TWICE.INI", Old);
  Write("c/W/twice.ini", Old);
  ASSERT_EQ(symlink(Host("outside/secret.ini").c_str(), Host("c/W/OUT.INI").c_str()), 0);
  const std::string before = Snapshot();
  for (const Case& c : cases) {
    EXPECT_EQ(DosReplaceFile(c.work, c.current, "C:\\W\\SYSTEM.TVO"), c.error) << c.current;
    EXPECT_EQ(Snapshot(), before) << c.work << " over " << c.current;
  }
}

// A copy beside the target that a stopped run left is removed by the next replacement
// there, unless a live run holds it.
TEST_F(ReplaceShapes, LeftoverCopiesBesideTheTargetGoUnlessARunHoldsThem) {
  const Shape& across = Shapes[3];
  Prepare(across);
  Write("c/CONFIG/.~system.ini.99999.1", "stopped");
  Write("c/CONFIG/.~system.ini.99999.2", "held");
  int held = open(Host("c/CONFIG/.~system.ini.99999.2").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  SetHostFaultHook(Hook);
  EXPECT_EQ(DosReplaceFile(Work, Current, Aside), 0);
  SetHostFaultHook(nullptr);
  close(held);
  EXPECT_EQ(Read("c/CONFIG/system.ini"), New);
  EXPECT_EQ(Listing("c/CONFIG"), (Names{".~system.ini.99999.2", "system.ini"}));
}

// DOS's order, run on the host's DOS personality: between its two renames the old file
// stands whole under the aside name and the new one under the work file's name; each
// failure in turn leaves the name with a whole file.
TEST_F(ReplaceFile, DosOrderKeepsBothWholeFilesBetweenItsRenames) {
  auto prepare = [this] {
    Reset("c");
    MakeFolder("c/WINDOWS");
    Write("c/WINDOWS/SYSTEM.INI", Old);
    Write("c/WINDOWS/SYSTEM.TVB", New);
  };
  auto state = [this] {
    auto at = [this](const char* name) {
      std::string path = std::string("c/WINDOWS/") + name;
      return Exists(path) ? Read(path) : "-";
    };
    return at("SYSTEM.INI") + " | " + at("SYSTEM.TVB") + " | " + at("SYSTEM.TVO");
  };
  const std::string start = Old + " | " + New + " | -";
  const std::string between = "- | " + New + " | " + Old;
  const std::string aside = New + " | - | " + Old;
  const std::string done = New + " | - | -";

  prepare();
  Names seen;
  observe = [&] {
    std::string now = state();
    if (now != start && now != between && now != aside && now != done) seen.push_back(now);
  };
  SetHostFaultHook(Hook);
  uint32_t begin = HostOperationCount();
  EXPECT_EQ(ReplaceInDosOrder(Work, Current, Aside), 0);
  uint32_t operations = HostOperationCount() - begin;
  SetHostFaultHook(nullptr);
  observe = nullptr;
  EXPECT_EQ(seen, Names{});
  EXPECT_EQ(state(), done);

  for (uint32_t n = 1; n <= operations; ++n) {
    prepare();
    SetHostFaultHook(Hook);
    failAt = HostOperationCount() + n;
    uint16_t error = ReplaceInDosOrder(Work, Current, Aside);
    SetHostFaultHook(nullptr);
    failAt = 0;
    // A file is there under the name, old beside its work file or new; an aside file that
    // the delete at the end could not remove is the recovery's.
    const std::string now = state();
    EXPECT_TRUE(now == done || now == aside || (error != 0 && now == start))
        << "operation " << n << " fails: " << now;
  }

  // Nothing to step aside: a plain rename. A stale aside file or a read-only file: refused.
  prepare();
  std::filesystem::remove(Host("c/WINDOWS/SYSTEM.INI"));
  EXPECT_EQ(ReplaceInDosOrder(Work, Current, Aside), 0);
  EXPECT_EQ(state(), done);
  prepare();
  Write("c/WINDOWS/SYSTEM.TVO", "stale");
  EXPECT_EQ(ReplaceInDosOrder(Work, Current, Aside), 5);
  EXPECT_EQ(state(), Old + " | " + New + " | stale");
  prepare();
  Write("c/WINDOWS/SYSTEM.INI", Old, 0444);
  EXPECT_EQ(ReplaceInDosOrder(Work, Current, Aside), 5);
  EXPECT_EQ(state(), start);
}

}  // namespace
