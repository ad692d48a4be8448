"""TARVSET.EXE on FreeDOS with its free memory cut down by CUTMEM.EXE (platform/dos/testing),
which stays resident in all of it but the KB it is told.

With room for the program but not for its screens, or not for FreeCOM beside it (which it
loads for every copy, del and ren), the run ends before any change with exit code 7 and a
line that says how many KB more it needs: nothing on C: changes and the record in
B:\\TARVSET.EXE stays. Given those KB more, the same run installs: by the menus, whose copy
then loads FreeCOM, and from the command line."""

import re
import struct
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import qemu_runner as qemu  # noqa: E402
from catalogue import outcome_line  # noqa: E402
from e2e_paths import DOS_DIR, TEST_PROGRAMS  # noqa: E402
from file_trees import describe_differences, sample_tree  # noqa: E402

# A machine under load may take long to boot with QEMU's emulation.
BOOT = 120

LINE = re.compile(r"TARVSET cannot run here: it needs (\d+) KB more free memory\. "
                  r"Nothing has been changed\.$")
PROGRESS_DONE = "Creating [TARVMOUSE] keyword..Done"
STEPS = ["Copying files.................Done", "Updating SETUP.INF............Done",
         "Updating SYSTEM.INI file......Done", PROGRESS_DONE,
         outcome_line("Done", "C:\\WINDOWS"),
         "Mouse settings in SYSTEM.INI: PS/2 Mouse, North, 2 buttons."]


def loading_kilobytes():
    """What DOS needs to load TARVSET.EXE, from its header, in KB (rounded up): its image,
    the memory it asks for beyond, the program segment prefix and a copy of the
    environment."""
    exe = (DOS_DIR / "TARVSET.EXE").read_bytes()
    last_page, pages, _, header_paragraphs, minimum = struct.unpack_from("<5H", exe, 2)
    image = pages * 512 - (512 - last_page if last_page else 0) - header_paragraphs * 16
    return (image + minimum * 16 + 256 + 512 + 1023) // 1024


def machine(name, kilobytes, commands):
    """A machine that leaves kilobytes of free memory, then runs commands and reports the
    exit code through COM1."""
    return qemu.Machine(name, [f"A:\\CUTMEM {kilobytes} > COM1"] + commands
                        + ["ECHO exit %ERRORLEVEL% > COM1"],
                        files={"CUTMEM.EXE": (TEST_PROGRAMS / "CUTMEM.EXE").read_bytes()})


class QemuMemory(unittest.TestCase):
    def refused(self, name, kilobytes, command):
        """A run that refuses; answers the KB it says it needs."""
        with machine(name, kilobytes, [command + " > COM1"]) as short:
            self.assertTrue(short.wait_exit(BOOT + 60), "the run did not end:\n" + short.describe())
        lines = short.serial_lines()
        self.assertEqual(lines[1], f"free {kilobytes * 64}", lines)
        self.assertIn("exit 7", lines)
        said = [LINE.match(line) for line in lines if LINE.match(line)]
        self.assertEqual(len(said), 1, lines)
        self.assertEqual(describe_differences(short.c_tree("WINDOWS"), sample_tree()), [])
        self.assertEqual(short.b_file("TARVSET.EXE"), (DOS_DIR / "TARVSET.EXE").read_bytes(),
                         "the record was written")
        return int(said[0].group(1))

    def test_command_line_without_room_for_the_interpreter(self):
        command = "B:\\TARVSET C:\\WINDOWS /T:PS2 /B:2 /O:N"
        # DOS loads the program, and has 30 KB left for FreeCOM's 106 KB.
        free = loading_kilobytes() + 30
        needed = self.refused("memory-command-line", free, command)
        self.assertGreater(needed, 0)
        with machine("memory-command-line-enough", free + needed, [command + " > COM1"]) as enough:
            self.assertTrue(enough.wait_exit(BOOT + 60), "the run did not end:\n" + enough.describe())
        # Nothing but the program's own lines reached its output, COM1: FreeCOM writes a line
        # end into a device that its output is.
        self.assertEqual(enough.serial_lines()[2:], STEPS + ["exit 0"])
        self.assertEqual(enough.record(), ("I", "C:\\WINDOWS"))

    def test_menus_without_room_for_the_screens(self):
        # DOS loads the program, and has 4 KB left for its 15 KB of screens.
        free = loading_kilobytes() + 4
        needed = self.refused("memory-menus", free, "B:\\TARVSET")
        with machine("memory-menus-enough", free + needed, ["B:\\TARVSET"]) as enough:
            enough.wait_serial("booted", timeout=BOOT)
            enough.wait_menu(1)
            enough.keys("ret")
            enough.wait_screen(5)
            enough.keys("ret")
            enough.wait_menu(6)
            enough.keys("ret")
            enough.wait_text(PROGRESS_DONE, label="progress")
            enough.wait_menu(9)
            enough.keys("ret")
            enough.wait_menu(12, 5)
            enough.keys("F")
            self.assertTrue(enough.wait_exit(60), "the run did not end:\n" + enough.describe())
        self.assertIn("exit 0", enough.serial_lines())
        self.assertEqual(enough.record(), ("I", "C:\\WINDOWS"))


if __name__ == "__main__":
    qemu.require()
    unittest.main()
