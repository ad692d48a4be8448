/*
 * Checks how DOS paths are resolved to host paths below mapped drive folders, and how the current
 * drive and each drive's current directory steer that. The tests build small folder trees under a
 * temporary root, then compare the resolved host path or the DOS error code. Drive and directory
 * settings carry over from call to call within a test, so the order of its steps matters.
 */
#include "platform/host/dos/drives.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "hostdos_fixture.h"
#include "platform/dos_services.h"

namespace {

using Drives = HostDosTest;

TEST_F(Drives, ResolvesWithinTheDriveRegardlessOfCase) {
  MakeFolder("c/Windows/SYSTEM");
  Write("c/Windows/win.ini", "");
  Write("c/Windows/SYSTEM/setup.inf", "");
  Write("c/file.txt", "");
  // The two names differ only in case, so this needs a host file system that keeps them apart;
  // otherwise there would be one file and no clash to refuse.
  MakeFolder("c/dup");
  Write("c/dup/readme.txt", "");
  Write("c/dup/README.TXT", "");
  // Error 3 is DOS's path not found, 5 access denied and 15 invalid drive. Existing names come
  // back in the host's own spelling, a missing last name in upper case, and ".." at the root stays
  // there, so no path climbs out of the drive's folder.
  struct Case {
    const char* dosPath;
    unsigned error;
    const char* host;  // below the temporary root
  } cases[] = {
      {"C:\\WINDOWS\\WIN.INI", 0, "c/Windows/win.ini"},
      {"c:\\windows\\system\\Setup.Inf", 0, "c/Windows/SYSTEM/setup.inf"},
      {"WINDOWS\\WIN.INI", 0, "c/Windows/win.ini"},
      {"\\windows\\win.ini", 0, "c/Windows/win.ini"},
      {"C:\\DUP.", 0, "c/dup"},
      // A name that is not there yet is the name DOS would store.
      {"C:\\Windows\\new.txt", 0, "c/Windows/NEW.TXT"},
      {"C:\\WINDOWS\\", 0, "c/Windows"},
      {"C:\\", 0, "c"},
      {"C:", 0, "c"},
      {"C:\\..\\..\\WINDOWS\\WIN.INI", 0, "c/Windows/win.ini"},
      {"C:\\WINDOWS\\..\\..\\..\\FILE.TXT", 0, "c/file.txt"},
      {"C:\\WINDOWS\\.\\SYSTEM\\..\\WIN.INI", 0, "c/Windows/win.ini"},
      {"C:..", 0, "c"},
      // Two host names that DOS cannot tell apart: neither, however the name is written.
      {"C:\\DUP\\readme.txt", 5, ""},
      {"C:\\DUP\\README.TXT", 5, ""},
      {"C:\\DUP\\ReadMe.Txt", 5, ""},
      {"C:\\NOWHERE\\WIN.INI", 3, ""},
      {"C:\\FILE.TXT\\X", 3, ""},
      {"C:\\WINDOWS\\WIN.INI\\", 3, ""},
      {"C:\\WINDOWS\\\\WIN.INI", 3, ""},
      {"C:\\WIN/DOWS", 3, ""},
      {"C:\\WINDOWS\\..\\../etc", 3, ""},
      {"C:\\..\\c\\FILE.TXT", 3, ""},
      {"C:\\LONGFOLDER\\X", 3, ""},
      {"C:\\WINDOWS\\WIN.INIX", 3, ""},
      {"C:\\A.B.C", 3, ""},
      {"C:\\.HIDDEN", 3, ""},
      {"C:\\WIN*.INI", 3, ""},
      {"C:\\WIN INI", 3, ""},
      {"C:\\WIN\tINI", 3, ""},
      {"C:\\WIN:INI", 3, ""},
      {"", 3, ""},
      {"Q:\\WIN.INI", 15, ""},
      {"q:", 15, ""},
      {"1:\\X", 15, ""},
  };
  for (const Case& c : cases) {
    unsigned error;
    std::string host = Resolved(c.dosPath, &error);
    EXPECT_EQ(error, c.error) << c.dosPath;
    EXPECT_EQ(host, c.error == 0 ? Host(c.host) : "") << c.dosPath;
  }
}

TEST_F(Drives, OverLongPathsAndSmallBuffersGiveAnErrorNotAnOverflow) {
  MakeFolder("c/A");
  std::string steps;
  // Each step names the directory it is already in, so the path grows without going anywhere: 2 +
  // 62 * 2 + 1 = 127.
  for (int i = 0; i < 62; ++i) steps += "\\.";
  const std::string longest = "C:" + steps + "\\";  // 127 characters, the most DOS takes
  ASSERT_EQ(longest.size(), 127u);
  unsigned error;
  EXPECT_EQ(Resolved(longest.c_str(), &error), Host("c"));
  // Folder A exists, so only the 128th character can be the cause of this refusal.
  EXPECT_EQ(Resolved((longest + "A").c_str(), &error), "");
  EXPECT_EQ(error, 3u);
  EXPECT_EQ(Resolved(("C:" + std::string(100000, 'A')).c_str(), &error), "");
  EXPECT_EQ(error, 3u);

  const std::string expected = Host("c/A");
  // The capacity includes the terminating null, so a buffer of exactly the path's length is one
  // byte short. A failure must still leave an empty string behind.
  for (size_t capacity : {expected.size() - 1, expected.size(), expected.size() + 1}) {
    char buffer[4096];
    memset(buffer, '#', sizeof buffer);
    unsigned result = ResolveDosPath("C:\\A", buffer, capacity);
    bool fits = capacity > expected.size();
    EXPECT_EQ(result, fits ? 0u : 3u) << capacity;
    EXPECT_STREQ(buffer, fits ? expected.c_str() : "") << capacity;
    EXPECT_EQ(buffer[capacity], '#') << "written past the end, capacity " << capacity;
  }
}

TEST_F(Drives, EachDriveKeepsItsOwnCurrentDirectory) {
  MakeFolder("c/Windows/SYSTEM");
  MakeFolder("d/Data");
  Write("c/file.txt", "");
  EXPECT_EQ(DosChangeDirectory("D:\\DATA"), 0);
  // This call counts drives from 0 for A, so C is 2. The directory calls count from 1, so C is 3
  // and D is 4, with 0 meaning the current drive.
  EXPECT_EQ(DosGetCurrentDrive(), 2) << "the current drive stays C";
  EXPECT_EQ(CurrentDirectory(0), "");
  EXPECT_EQ(CurrentDirectory(4), "Data");
  // Without a backslash after the colon the path starts from D's own current directory; with one,
  // as in the next check, it starts from D's root.
  EXPECT_EQ(Resolved("D:notes.txt"), Host("d/Data/NOTES.TXT"));
  EXPECT_EQ(Resolved("D:\\notes.txt"), Host("d/NOTES.TXT"));

  struct Step {
    const char* path;
    uint16_t error;
    const char* current;  // of C: afterwards
  } steps[] = {
      {"windows", 0, "Windows"},
      {"SYSTEM", 0, "Windows\\SYSTEM"},
      {"..", 0, "Windows"},
      {"C:\\", 0, ""},
      {"\\..\\..", 0, ""},
      {"C:\\WINDOWS\\SYSTEM\\", 0, "Windows\\SYSTEM"},
      {"C:\\FILE.TXT", 3, "Windows\\SYSTEM"},
      {"C:\\NOWHERE", 3, "Windows\\SYSTEM"},
      {"C:\\NUL", 3, "Windows\\SYSTEM"},
      {"Q:\\", 15, "Windows\\SYSTEM"},
      {"C:\\WINDOWS", 0, "Windows"},
  };
  // Each step starts from the directory the one before it left, and a refused change must leave
  // that directory as it was.
  for (const Step& step : steps) {
    EXPECT_EQ(DosChangeDirectory(step.path), step.error) << step.path;
    EXPECT_EQ(CurrentDirectory(3), step.current) << step.path;
  }
  EXPECT_EQ(Resolved("SYSTEM\\X.DAT"), Host("c/Windows/SYSTEM/X.DAT"));
  EXPECT_EQ(CurrentDirectory(4), "Data");

  // How CheckWindowsDir goes back: drive letter, colon, backslash and the noted directory.
  std::string back = "C:\\" + CurrentDirectory(0);
  EXPECT_EQ(DosChangeDirectory("C:\\WINDOWS\\SYSTEM"), 0);
  EXPECT_EQ(DosChangeDirectory(back.c_str()), 0);
  EXPECT_EQ(CurrentDirectory(0), "Windows");

  char directory[64];
  // Q is the 17th letter and so 17 here, though the current drive call below reports it as 16; 27
  // lies past Z.
  EXPECT_EQ(DosGetCurrentDirectory(17, directory), 15) << "Q: is not mapped";
  EXPECT_EQ(DosGetCurrentDirectory(27, directory), 15);
  // An unmapped drive can still be made current; the error comes only when a directory or a path
  // without a drive letter is asked for.
  SetCurrentDrive('Q');
  EXPECT_EQ(DosGetCurrentDrive(), 16);
  EXPECT_EQ(DosGetCurrentDirectory(0, directory), 15);
  unsigned error;
  Resolved("WIN.INI", &error);
  EXPECT_EQ(error, 15u);
}

TEST_F(Drives, CurrentDirectoryFitsTheSixtyFourBytesOf47h) {
  std::string folder = "c", dos = "C:";
  for (int depth = 1; depth <= 8; ++depth) {
    folder += "/ABCDEFGH";
    dos += "\\ABCDEFGH";
    MakeFolder(folder);
    std::string expected = dos.substr(3);
    // DOS leaves 64 bytes for the path without drive and first backslash, 63 characters plus the
    // null. Each level adds 9 characters except the first, so seven levels take 62 and eight would
    // take 71.
    bool fits = expected.size() <= 63;
    EXPECT_EQ(DosChangeDirectory(dos.c_str()), fits ? 0 : 3) << depth;
    char directory[65];
    memset(directory, '#', sizeof directory);
    // After the refused eighth level this still succeeds and reports the seventh. The 65th byte of
    // the buffer is the guard.
    ASSERT_EQ(DosGetCurrentDirectory(3, directory), 0);
    EXPECT_EQ(directory[64], '#');
    if (fits) {
      EXPECT_EQ(std::string(directory), expected) << depth;
    }
  }
  EXPECT_EQ(CurrentDirectory(3).size(), 62u) << "the 8th level was refused";
}

TEST_F(Drives, DrivesFromTheHostEnvironment) {
  MakeFolder("d/Data");
  // The extra slashes must not show up in the resolved path.
  setenv("DOS_DRIVE_E", (Host("d") + "//").c_str(), 1);
  setenv("DOS_DRIVE_F", "", 1);
  MapDrivesFromHostEnvironment();
  // The variables are removed before any path is resolved, so the mapping has to outlive them, and
  // later tests in this process do not see them.
  unsetenv("DOS_DRIVE_E");
  unsetenv("DOS_DRIVE_F");
  EXPECT_EQ(Resolved("e:\\data"), Host("d/Data"));
  unsigned error;
  Resolved("F:\\", &error);
  EXPECT_EQ(error, 15u);
  EXPECT_EQ(Resolved("C:\\"), Host("c")) << "drives without a variable stay";
  // A null folder removes the mapping, after which C gives the same error as a drive that was
  // never mapped.
  MapDrive('C', nullptr);
  Resolved("C:\\", &error);
  EXPECT_EQ(error, 15u);
}

}  // namespace
