// The console around a child program. A command interpreter may write on the screen
// whatever its commands are told with "> nul": FreeCOM writes a line end before every
// command it runs from /C (DOSBox's shell writes none), and any interpreter may print an
// error or its own "Abort, Retry, Fail?". Only what the child finds on the screen is known
// for any interpreter, so that is kept: the displayed page's cells, the cursor and its
// shape, the page and the mode. The cursor waits in the top-left corner meanwhile, where a
// line end moves it down a row instead of scrolling the screen, and where a prompt of the
// child stays in sight while it waits for its answer.
//
// The child's standard output and error are the console too, whatever ours are: what it
// writes there is taken back with the screen, and never reaches the file or device that a
// batch file sent our lines to (FreeCOM writes its line ends into COM1 or PRN).
#include "platform/bios_video.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos_services.h"
#include "platform/mouse_driver.h"

// Up to 80 columns by 50 rows (a VGA's 50-line mode).
static constexpr uint16_t MostCells = 80 * 50;

static uint8_t cells[MostCells * 2];
static bool kept;
static uint8_t mode, page, columns;
static uint16_t segment, start, bytes, position, shape;

static void ReadMode() {
  uint16_t ax = 0x0F00, bx;
  // 0Fh current mode -> AL mode, AH columns, BH displayed page.
  asm volatile("int $0x10" : "+a"(ax), "=b"(bx) : : "esi", "edi");
  mode = uint8_t(ax);
  columns = uint8_t(ax >> 8);
  page = uint8_t(bx >> 8);
}

static void ReadCursor() {
  uint16_t ax = 0x0300, cx, dx;
  // 03h cursor position and shape: BH page -> CX shape, DX row and column.
  asm volatile("int $0x10" : "+a"(ax), "=c"(cx), "=d"(dx) : "b"(uint16_t(page << 8)) : "esi", "edi");
  shape = cx;
  position = dx;
}

static constexpr uint16_t StandardOutput = 1, StandardError = 2, NoHandle = 0xFFFF;
static uint16_t ourOutput = NoHandle, ourError = NoHandle;

static uint16_t DuplicateHandle(uint16_t handle) {
  uint16_t ax = 0x4500;
  bool failed;
  // 45h duplicate handle: BX handle -> AX a new handle for the same file.
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(handle) : "memory");
  return failed ? NoHandle : ax;
}

static bool ForceHandle(uint16_t handle, uint16_t target) {
  uint16_t ax = 0x4600;
  bool failed;
  // 46h force duplicate: CX becomes a handle for BX's file (closed first when open).
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(handle), "c"(target) : "memory");
  return !failed;
}

static void CloseHandle(uint16_t& handle) {
  if (handle != NoHandle) DosCloseFile(handle);
  handle = NoHandle;
}

// Standard output and error on the console; ours are kept under other handles.
static void GiveChildTheConsole() {
  uint16_t console = NoHandle;
  uint16_t ax = 0x3D01;
  bool failed;
  // 3D01h open for writing: DS:DX "CON" -> AX handle.
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"("CON") : "memory");
  if (failed) return;
  console = ax;
  ourOutput = DuplicateHandle(StandardOutput);
  ourError = DuplicateHandle(StandardError);
  if (ourOutput == NoHandle || ourError == NoHandle || !ForceHandle(console, StandardOutput) ||
      !ForceHandle(console, StandardError)) {
    if (ourOutput != NoHandle) ForceHandle(ourOutput, StandardOutput);
    if (ourError != NoHandle) ForceHandle(ourError, StandardError);
    CloseHandle(ourOutput);
    CloseHandle(ourError);
  }
  CloseHandle(console);
}

static void TakeHandlesBack() {
  if (ourOutput == NoHandle) return;
  ForceHandle(ourOutput, StandardOutput);
  ForceHandle(ourError, StandardError);
  CloseHandle(ourOutput);
  CloseHandle(ourError);
}

void KeepConsole() {
  GiveChildTheConsole();
  ReadMode();
  // Only a text mode has cells to keep; in a graphics mode the child writes what it writes.
  kept = (mode <= 3 || mode == 7) && columns != 0 && columns <= 80;
  if (!kept) return;
  // EGA and later BIOSes keep the rows less one at 40:84h; older ones show 25.
  uint8_t rows = uint8_t(FarReadByte(0x40, 0x84) + 1);
  if (rows < 25 || rows > 50) rows = 25;
  segment = mode == 7 ? 0xB000 : 0xB800;
  start = FarReadWord(0x40, 0x4E);  // where the displayed page begins in video memory
  bytes = uint16_t(columns * rows * 2);
  ReadCursor();
  // A pointer the driver draws into the cells would come back where it no longer is.
  if (MouseDriverInstalled()) MouseHidePointer();
  for (uint16_t i = 0; i < bytes; ++i) cells[i] = FarReadByte(segment, uint16_t(start + i));
  BiosSetCursorPosition(page, 0, 0);
}

void GiveConsoleBack() {
  TakeHandlesBack();
  if (!kept) return;
  const uint8_t keptMode = mode, keptPage = page;
  ReadMode();
  // A child that set another mode (or the same one again) cleared the screen already.
  if (mode != keptMode) BiosSetVideoMode(keptMode);
  if (page != keptPage) BiosSetDisplayPage(keptPage);
  mode = keptMode;
  page = keptPage;
  for (uint16_t i = 0; i < bytes; ++i) FarWriteByte(segment, uint16_t(start + i), cells[i]);
  BiosSetCursorShape(shape);
  BiosSetCursorPosition(page, uint8_t(position >> 8), uint8_t(position));
  if (MouseDriverInstalled()) MouseShowPointer();
  kept = false;
}
