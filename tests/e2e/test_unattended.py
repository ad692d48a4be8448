"""The Linux program without menus, as a script runs it: standard input from /dev/null,
standard output a pipe, no terminal. A table of command lines with their exit codes and the
files after each: an installation gives the files of an interactive one with the same
choices, a refused or failed one changes nothing it should not."""

import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import GOLDEN, Scratch, outcome_line  # noqa: E402


def tree(folder):
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*"))
            if p.is_file()}


class Unattended(unittest.TestCase):
    def run_program(self, scratch, *arguments, env=None):
        environment = {k: v for k, v in os.environ.items() if k != "TERM"}
        environment.update(env or {})
        result = subprocess.run([str(scratch.program), *arguments], cwd=scratch.drive_c,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=environment, timeout=60)
        return result.returncode, result.stdout.decode("ascii", "replace")

    def test_installations(self):
        cases = [
            (["C:\\WINDOWS", "/T:COM2", "/B:2", "/O:W"], "system_com2_west_2.ini",
             "Serial on COM2, West, 2 buttons"),
            (["c:\\windows\\", "/t:bus", "/o:east"], "system_bus_east_3.ini",
             "Tarvicor Bus Mouse, East, 3 buttons"),
            (["C:\\WINDOWS/T:PS2/B:3/O:NORTH"], "system_ps2_north_3.ini",
             "PS/2 Mouse, North, 3 buttons"),
        ]
        for arguments, golden, settings in cases:
            with self.subTest(arguments=arguments), Scratch() as scratch:
                windows = scratch.windows()
                code, output = self.run_program(scratch, *arguments)
                self.assertEqual(code, 0, output)
                self.assertEqual(output.splitlines(), [
                    "Copying files.................Done",
                    "Updating SETUP.INF............Done",
                    "Updating SYSTEM.INI file......Done",
                    "Creating [TARVMOUSE] keyword..Done",
                    outcome_line("Done", "C:\\WINDOWS"),
                    "Mouse settings in SYSTEM.INI: %s." % settings])
                self.assertEqual((windows / "SYSTEM.INI").read_bytes(),
                                 (GOLDEN / golden).read_bytes())
                self.assertEqual((windows / "SYSTEM" / "SETUP.INF").read_bytes(),
                                 (GOLDEN / "setup.inf").read_bytes())
                self.assertEqual(scratch.record(), ("I", "C:\\WINDOWS"))

    def test_another_drive_and_directory(self):
        with Scratch() as scratch:
            drive_d = scratch.root / "d"
            drive_d.mkdir()
            shutil.move(str(scratch.windows("W31")), str(drive_d / "WIN31"))
            untouched = scratch.windows()  # C:\WINDOWS is not the target
            before = tree(untouched)
            code, output = self.run_program(scratch, "D:\\WIN31", "/T:COM2", "/B:2", "/O:W",
                                            env={"DOS_DRIVE_D": str(drive_d)})
            self.assertEqual(code, 0, output)
            self.assertEqual((drive_d / "WIN31" / "SYSTEM.INI").read_bytes(),
                             (GOLDEN / "system_com2_west_2.ini").read_bytes())
            self.assertEqual(scratch.record(), ("I", "D:\\WIN31"))
            self.assertEqual(tree(untouched), before)

    def test_refusals_and_failures_change_nothing(self):
        cases = [
            (["C:\\WINDOWS", "/X"], None, 1, "switch is not known"),
            (["C:\\WINDOWS", "/T:COM3"], None, 1, "COM1, COM2, BUS, INPORT or PS2"),
            (["/B:2"], None, 1, "Give the Windows directory"),
            (["C:\\" + "W" * 70], None, 1, "at most 64 characters"),
            (["C:\\NOWHERE"], None, 2, "Directory Not Found"),
            (["C:\\WINDOWS", "&&", "touch", "x"], None, 1, "one Windows directory"),
            (["C:\\WINDOWS$(touch)"], None, 2, "Directory Not Found"),
            (["C:\\WINDOWS"], lambda w, d: (w / "WIN.INI").unlink(), 2, "no WIN.INI"),
            (["C:\\WINDOWS"], lambda w, d: (w / "SYSTEM" / "SETUP.INF").unlink(), 4,
             "SETUP.INF Not Found"),
            (["C:\\WINDOWS"], lambda w, d: (w / "SYSTEM.INI").unlink(), 4,
             "Windows Files Not Found"),
            (["C:\\WINDOWS"], lambda w, d: (d / "TMOUSE.DRV").unlink(), 5, "Driver Not Copied"),
        ]
        for arguments, prepare, expected, words in cases:
            with self.subTest(arguments=arguments, expected=expected), Scratch() as scratch:
                windows = scratch.windows()
                if prepare:
                    prepare(windows, scratch.diskette)
                before = tree(scratch.drive_c)
                code, output = self.run_program(scratch, *arguments)
                self.assertEqual(code, expected, output)
                self.assertIn(words, output)
                self.assertEqual(tree(scratch.drive_c), before)

    def test_removal(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            before = tree(windows)
            self.assertEqual(self.run_program(scratch, "C:\\WINDOWS", "/T:BUS")[0], 0)
            code, output = self.run_program(scratch, "C:\\WINDOWS", "/R")
            self.assertEqual(code, 0, output)
            self.assertIn("Driver Removed", output)
            # Only the end mark the program writes is new.
            self.assertEqual(tree(windows),
                             {name: data + b"\x1a" if name in ("SYSTEM.INI", "SYSTEM/SETUP.INF")
                              else data for name, data in before.items()})
            self.assertEqual(scratch.record()[0], "F")
            code, output = self.run_program(scratch, "C:\\WINDOWS", "/R")
            self.assertEqual(code, 8, output)
            self.assertIn("Nothing to Remove", output)
            code, output = self.run_program(scratch, "C:\\WINDOWS", "/R", "/T:BUS")
            self.assertEqual(code, 1, output)

    def test_usage(self):
        with Scratch() as scratch:
            scratch.windows()
            program = scratch.program_bytes()
            code, output = self.run_program(scratch, "/?")
            self.assertEqual(code, 0)
            self.assertIn("TARVSET directory [/T:type] [/B:buttons] [/O:orientation]", output)
            self.assertEqual(scratch.program_bytes(), program)


if __name__ == "__main__":
    unittest.main()
