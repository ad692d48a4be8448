#pragma once
// What an installation replaces in a Windows directory, kept in SYSTEM\TMOUSE.SAV so that a
// removal can put it back, and checked before anything believes it. The file is text, one
// value a line, every line whole however long the line it keeps:
//   TARVSET TMOUSE.SAV 2    its first line: the form, and the version of the form
//   place=N HEADER          where the entry of the next line stood: in the section after the
//                           (N+1)-th header that reads HEADER (upper case, up to its "]");
//                           no HEADER for the lines before the first header
//   boot=LINE               a mouse.drv= line the boot pass replaced after a [boot] header
//   description=LINE        one it replaced after a [boot.description] header
//   dropped=N LINE          a line the SETUP.INF pass dropped from [pointing.device], where
//                           N other lines of the section stood before it
//   old=none|made|there     what became of a driver found in SYSTEM: none stood there; the
//                           driver copy was to keep TMOUSE.DRV as tmouse.old; a tmouse.old
//                           stood already (the copy then overwrites TMOUSE.DRV)
//   driver=SIZE CHECK       a driver this program installed there: its size and the check
//                           value of its bytes (eight hex digits); one line for each
//   systemend=N             how many empty lines SYSTEM.INI ended with, the one after its
//                           last line end counted (the settings section adds one)
//   check=CHECK             the check value (winconfig/check_value.h) of every line before
//                           it, each with CR LF
// A value that is not the line the pass found (a header, a line holding a NUL) is refused.
#include <stdint.h>

#include "winconfig/boot_entries.h"
#include "winconfig/file_layer.h"

// The boot pass replaces two lines; a later installation may find an earlier one's two
// still standing beside the two it replaces.
constexpr uint8_t SavedEntryLimit = 4;
constexpr uint8_t DroppedLineLimit = 8;    // more cannot be kept: the installation refuses
constexpr uint8_t DriverIdentityLimit = 4;
// A section's header as far as places tell headers apart.
constexpr uint16_t SectionHeaderSize = 40;

enum OldDriver : uint8_t { NoOldDriver, OldDriverMade, OldDriverThere };

struct SectionPlace {
  char header[SectionHeaderSize];  // empty: before the first header
  uint16_t number;                 // how many headers reading the same stand before it
};

// A line in TMOUSE.SAV is known by where its value begins; ReadSavedLine reads it.
struct SavedEntry {
  BootEntryKind kind;
  SectionPlace place;
  uint32_t at;
};

struct DroppedLine {
  uint16_t after;   // lines of the section before it
  uint32_t at;
  uint32_t length;  // its characters and their check value, to find it again
  uint32_t check;
};

struct DriverIdentity {
  uint32_t size;
  uint32_t check;
};

struct SavedValues {
  uint8_t entryCount;
  SavedEntry entries[SavedEntryLimit];
  uint8_t droppedCount;
  DroppedLine dropped[DroppedLineLimit];
  OldDriver oldDriver;
  uint8_t identityCount;
  DriverIdentity identities[DriverIdentityLimit];
  uint16_t systemEmptyEnd;
};

enum SavedValuesState : uint8_t {
  SavedValuesMissing,     // no TMOUSE.SAV
  SavedValuesBelieved,    // read whole, in this form, its check value right
  SavedValuesRefused,     // there, but not to be believed: another form (an older version's),
                          // damaged, or changed since it was written
  SavedValuesUnreadable,  // there, but DOS refused to read it
};

// Reads and checks TMOUSE.SAV; values are filled only for SavedValuesBelieved.
SavedValuesState ReadSavedValues(const char* windowsDir, SavedValues& values);

// TMOUSE.SAV opened for reading its lines; FALSE when it cannot be opened.
bool OpenSavedValues(const char* windowsDir, FileHandle& file);
// The saved line that begins at at into line (capacity places), as ReadLine gives a line
// and answering as it does; KeepLine then copies it whole from file.
bool ReadSavedLine(FileHandle& file, uint32_t at, char* line, uint16_t capacity);

// The first [pointing.device] section of SETUP.INF held against the dropped lines of values.
struct PointingDeviceScan {
  bool sectionFound;
  bool entryStands;  // the installation's entry stands in it as the pass writes it
  // A line like the dropped line stands in it, the first such entry not counted: where the
  // section held that very entry before, it goes back to its own place.
  bool standing[DroppedLineLimit];
};
// FALSE when SETUP.INF cannot be read whole.
bool ScanPointingDevice(const char* windowsDir, const SavedValues& values,
                        PointingDeviceScan& scan);

// The section header line names, as places write it, into header; FALSE when line is no
// header (its first character after the blanks is not "[").
bool SectionHeaderOf(const char* line, char header[SectionHeaderSize]);

// Follows the sections of SYSTEM.INI line by line, counting the headers that read as one of
// the targets, to tell the place of each line.
constexpr uint8_t PlaceTargetLimit = 2 * SavedEntryLimit;
struct PlaceFollower {
  char header[SectionHeaderSize];  // the section the last line stands in
  uint16_t headers;                // headers so far
  uint8_t targetCount;
  char targets[PlaceTargetLimit][SectionHeaderSize];
  uint16_t seen[PlaceTargetLimit];  // headers so far that read as the target
};
void StartFollowing(PlaceFollower& follower);
// Counts headers that read as header from now on; a header already counted is not added.
void AddPlaceTarget(PlaceFollower& follower, const char* header);
void FollowLine(PlaceFollower& follower, const char* line);
// TRUE when the line last followed stands in place (its header a target).
bool InPlace(const PlaceFollower& follower, const SectionPlace& place);
// The place of the line last followed; its section's header must be a target.
SectionPlace CurrentPlace(const PlaceFollower& follower);

enum SaveResult : uint8_t {
  ValuesSaved,         // TMOUSE.SAV holds what this installation replaces
  ValuesLeft,          // a TMOUSE.SAV stands that is not believed: left as it is, unused
  ValuesNotKeepable,   // a line to keep holds a NUL, or there are more than the limit
  ValuesNotSaved,      // a file could not be read, or TMOUSE.SAV not written whole
};

// Keeps what the installation is about to replace, before its first change: the mouse.drv=
// lines the boot pass will replace, the lines the SETUP.INF pass will drop, what the driver
// copy will do with a driver it finds, the driver it copies. Where the installation's own
// line of an earlier installation stands (its entry in place, TMOUSE.DRV its copy), the
// value that earlier installation kept is kept again: the values are those of the state
// before the first of the installations that followed one another. TMOUSE.SAV is written as
// its work file and then takes its place; a first one takes its name by DOS's rename alone,
// which never replaces a file, so that a look that missed one cannot lose it. Anything but
// ValuesSaved leaves TMOUSE.SAV as it was.
SaveResult SaveReplacedValues(const char* windowsDir);
// Whether the last SaveReplacedValues wrote the first TMOUSE.SAV (none stood before).
bool ReplacedValuesSavedNow();

// The copy kept the driver it found as tmouse.old while TMOUSE.SAV says none stood: it is
// rewritten to say so, unless tmouse.old is one of this program's own drivers (a copy of an
// earlier installation). TRUE when it says what stands, or when no TMOUSE.SAV is believed.
bool NoteDriverBackupMade(const char* windowsDir);

// The size and check value of a file's bytes; FALSE when it cannot be read.
bool FileIdentity(const char* path, DriverIdentity& identity);
// Whether values name a driver of this identity among those this program installed.
bool NamesIdentity(const SavedValues& values, const DriverIdentity& identity);
// TRUE when the file (relative to the Windows directory) is a driver that values say this
// program installed; FALSE also when it cannot be read.
bool IsInstalledDriver(const char* windowsDir, const char* name, const SavedValues& values);

// Deletes TMOUSE.SAV; TRUE when it is gone.
bool DeleteSavedValues(const char* windowsDir);
