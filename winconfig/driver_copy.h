#pragma once
// The driver copy and the replacement of the Windows files by their work files.
#include <stdint.h>

// How a work file shows that it was written to its end: a pass that stopped half-way
// (disk full, power) leaves one that does not.
enum WorkFileForm : uint8_t {
  TextWorkFile,    // its last byte is the 1Ah that closing a text file writes
  DriverWorkFile,  // it has the size of the driver beside the program
  CopyWorkFile,    // a copy that only a rename of the same run makes whole: never taken
};

// A Windows file and the work file beside it that takes its place. The names are relative
// to the Windows directory, with their leading backslash. aside is where a replacement on
// DOS keeps the old file for the moment between its two renames (DosReplaceFile).
struct FilePair {
  const char* current;
  const char* work;
  WorkFileForm form;
  const char* aside;
  // Text files: the line buffer of every pass over the file (its characters, EOL, NUL), so
  // that the installation, the saved values and the removal read the lines alike. A longer
  // line is carried through whole all the same (winconfig/line_layer.h).
  uint16_t lineSize;
  // The name an installation keeps a driver it finds under: the driver's pair only.
  const char* kept;
};

// SYSTEM\SETUP.INF and SYSTEM\SETUP.TVB.
inline constexpr FilePair SetupInfFiles = {"\\system\\setup.inf", "\\SYSTEM\\SETUP.TVB",
                                           TextWorkFile, "\\SYSTEM\\SETUP.TVO", 401, ""};
// SYSTEM.INI and SYSTEM.TVB.
inline constexpr FilePair SystemIniFiles = {"\\system.ini", "\\SYSTEM.TVB", TextWorkFile,
                                            "\\SYSTEM.TVO", 132, ""};
// The copy of a driver found in SYSTEM that becomes SYSTEM\tmouse.old: SYSTEM\TMOLD.TVB.
inline constexpr FilePair DriverBackupFiles = {"\\system\\tmouse.old", "\\SYSTEM\\TMOLD.TVB",
                                               CopyWorkFile, "\\SYSTEM\\TMOLD.TVO", 0, ""};
// SYSTEM\TMOUSE.DRV and SYSTEM\TMOUSE.TVB; a driver found there is kept as tmouse.old.
inline constexpr FilePair DriverFiles = {"\\system\\tmouse.drv", "\\SYSTEM\\TMOUSE.TVB",
                                         DriverWorkFile, "\\SYSTEM\\TMOUSE.TVO", 0,
                                         DriverBackupFiles.current};
// What an installation replaced, for its removal: SYSTEM\TMOUSE.SAV and SYSTEM\TMSAV.TVB.
inline constexpr FilePair SavedValueFiles = {"\\system\\tmouse.sav", "\\SYSTEM\\TMSAV.TVB",
                                             TextWorkFile, "\\SYSTEM\\TMSAV.TVO", 132, ""};

// Whether the last CopyDriver kept the driver it found as tmouse.old (it may have put it
// back since, when the copy failed).
bool DriverBackupMade();

// TRUE when TMOUSE.DRV stands beside the program and its size can be had: CopyDriver
// would not refuse for want of a source.
bool DriverSourceAvailable();

// The full name of TMOUSE.DRV beside the program into path (capacity places); FALSE when
// it does not fit.
bool DriverSourceName(char* path, uint16_t capacity);

// What CopyDriver does with the drivers it finds in SYSTEM, asked before it runs; nothing
// is changed.
enum DriverCopyPlan : uint8_t {
  CopyImpossible,  // no TMOUSE.DRV beside the program (or its name does not fit)
  CopyNew,         // no TMOUSE.DRV in SYSTEM: the copy takes the name
  CopyKeepingOld,  // the TMOUSE.DRV there becomes tmouse.old, the copy takes its name
  CopyOverDriver,  // a tmouse.old stands and stays: the copy replaces the TMOUSE.DRV there
  CopyBesideOld,   // a tmouse.old stands and stays; no TMOUSE.DRV: the copy takes the name
};
DriverCopyPlan PlanDriverCopy(const char* windowsDir);

// Copies TMOUSE.DRV from beside the program into SYSTEM through the driver's work file, so
// that a copy that fails (disk full) never touches the installed driver. An older driver
// becomes tmouse.old unless one exists: a copy of it takes that name, and only then does the
// new driver replace it (CommitWorkFile), so that a TMOUSE.DRV that SYSTEM.INI names stands
// at every moment where the system replaces a file in one step. FALSE when the source is
// not there (then no command runs), when the copy did not come out with the source's size
// (then its work file is removed and SYSTEM is as it was), when the new driver cannot take
// the old one's place (which then stays, and the copy kept of it goes), or when the
// installed driver is not there with the source's size afterwards.
bool CopyDriver(const char* windowsDir);

// Replaces the pair's current file by its work file (DosReplaceFile): only when the work
// file is there and complete and the current file is not read-only. The work file first
// gets the current file's attributes, and DOS is asked to write its buffers out before and
// after, so that the old file goes only once its replacement is on the disk. TRUE when the
// work file took the current file's place; FALSE when the current file still stands in its
// old version, or, should DOS fail between its two renames and not put the old file back,
// the work file and the old one under the pair's aside name stand, for RecoverWorkFiles. A
// work file that can never be committed (over a read-only file) is removed.
bool CommitWorkFile(const char* windowsDir, const FilePair& pair);

// SYSTEM\SETUP.INF (when withSetupInf), then SYSTEM.INI, each by CommitWorkFile. TRUE when
// every file was replaced.
bool CommitWorkFiles(const char* windowsDir, bool withSetupInf);

// Puts the file replacement (a name relative to the Windows directory, like pair.current)
// in the place of the pair's current file, as the commit does but without its checks and
// attributes: an older file coming back under its name. TRUE when the current name stands
// and the replacement's name no longer does.
bool PutInPlaceOf(const char* windowsDir, const FilePair& pair, const char* replacement);

// What a stopped run left, put right for every pair. A current file that is missing gets
// its complete work file in its place, or else the old file that a replacement on DOS had
// put aside; an aside file beside a current file is removed, and so is a work file that is
// not complete. A complete work file beside its current file stays. Safe to call on any
// directory text.
void RecoverWorkFiles(const char* windowsDir);

// The discard command of a pair: removes its work file. Nothing while the edit passes are
// previewed: their work files went to the NUL device, and one that stands is not theirs.
void DiscardWorkFile(const char* windowsDir, const FilePair& pair);
