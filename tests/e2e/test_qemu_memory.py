"""TARVSET.EXE on FreeDOS with its free memory cut down by CUTMEM.EXE (platform/dos/testing),
which stays resident in all of it but the KB it is told.

With room for the program but not for its screens, or not for FreeCOM beside it (which it
loads for every copy, del and ren), the run ends before any change with exit code 7 and a
line that says how many KB more it needs: nothing on C: changes and the record in
B:\\TARVSET.EXE stays. Given those KB more, the same run installs, by the menus (whose copy
then loads FreeCOM) and from the command line; given one KB less than that, it says it needs
1 KB more, so that the figure is never a KB too many.

Most cases leave a free block above the memory given as well (CUTMEM's hole), as DOS often
has one: the screens that no longer fit beside the program land there, but the memory a user
frees arrives beside the program, so that the figure must count them there."""

import re
import struct
import sys
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import qemu_runner as qemu  # noqa: E402
from catalogue import outcome_lines, sentence_lines  # noqa: E402
from e2e_paths import DOS_DIR, TEST_PROGRAMS  # noqa: E402
from file_trees import describe_differences, sample_tree  # noqa: E402

# A machine under load may take long to boot with QEMU's emulation.
BOOT = 120
# Machines run side by side: each case boots three times.
AT_ONCE = 3

# The line that says how much: the sentence's first line, the rest as sentence_lines has it.
LINE = re.compile(r"TARVSET cannot run here: it needs (\d+) KB more free memory\.")
COMMAND_LINE = "B:\\TARVSET C:\\WINDOWS /T:PS2 /B:2 /O:N"
MENUS = "B:\\TARVSET"
PROGRESS_DONE = "Creating [TARVMOUSE] keyword..Done"
STEPS = ["Copying files.................Done", "Updating SETUP.INF............Done",
         "Updating SYSTEM.INI file......Done", PROGRESS_DONE,
         *outcome_lines("Done", "C:\\WINDOWS"),
         "Mouse settings in SYSTEM.INI: PS/2 Mouse, North, 2 buttons."]

# The KB above the program's load size, and the KB of the hole above them. The screens take
# about 18 KB and FreeCOM about 106: the menus' cases go from a few screens loaded, through
# screens in the hole, to all of them and too little for FreeCOM; the command line loads no
# screens.
CASES = [(MENUS, 4, 0), (MENUS, 4, 2), (MENUS, 12, 2), (MENUS, 17, 2), (MENUS, 22, 2),
         (COMMAND_LINE, 30, 0), (COMMAND_LINE, 30, 2)]


def loading_kilobytes():
    """What DOS needs to load TARVSET.EXE, from its header, in KB (rounded up): its image,
    the memory it asks for beyond, the program segment prefix and a copy of the
    environment."""
    exe = (DOS_DIR / "TARVSET.EXE").read_bytes()
    last_page, pages, _, header_paragraphs, minimum = struct.unpack_from("<5H", exe, 2)
    image = pages * 512 - (512 - last_page if last_page else 0) - header_paragraphs * 16
    return (image + minimum * 16 + 256 + 512 + 1023) // 1024


def machine(name, kilobytes, hole, line):
    """A machine that leaves kilobytes of free memory (and a hole of hole KB above them),
    then runs the command line and reports its exit code through COM1."""
    return qemu.Machine(name, [f"A:\\CUTMEM {kilobytes} {hole} > COM1", line,
                               "ECHO exit %ERRORLEVEL% > COM1"],
                        files={"CUTMEM.EXE": (TEST_PROGRAMS / "CUTMEM.EXE").read_bytes()})


def described(case):
    command, extra, hole = case
    return f"{'menus' if command == MENUS else 'command line'}, {extra} KB, hole {hole} KB"


class QemuMemory(unittest.TestCase):
    def refused(self, name, kilobytes, hole, command):
        """A run that refuses; answers the KB it says it needs."""
        with machine(name, kilobytes, hole, command + " > COM1") as short:
            self.assertTrue(short.wait_exit(BOOT + 60), "the run did not end:\n" + short.describe())
        lines = short.serial_lines()
        self.assertEqual(lines[1], f"free {kilobytes * 64}", lines)
        self.assertIn("exit 7", lines)
        said = [LINE.match(line) for line in lines if LINE.match(line)]
        self.assertEqual(len(said), 1, lines)
        at = lines.index(said[0].string)
        sentence = sentence_lines(f"TARVSET cannot run here: it needs {said[0].group(1)} KB more "
                                  "free memory. Nothing has been changed.")
        self.assertEqual(lines[at:at + len(sentence)], sentence)
        self.assertEqual(describe_differences(short.c_tree("WINDOWS"), sample_tree()), [])
        self.assertEqual(short.b_file("TARVSET.EXE"), (DOS_DIR / "TARVSET.EXE").read_bytes(),
                         "the record was written")
        return int(said[0].group(1))

    def installs(self, name, kilobytes, hole, command):
        """A run that installs: by the menus' keys, or from the command line."""
        line = command if command == MENUS else command + " > COM1"
        with machine(name, kilobytes, hole, line) as enough:
            if command == MENUS:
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
            else:
                self.assertTrue(enough.wait_exit(BOOT + 60),
                                "the run did not end:\n" + enough.describe())
                # Nothing but the program's own lines reached its output, COM1: FreeCOM writes
                # a line end into a device that its output is.
                self.assertEqual(enough.serial_lines()[2:], STEPS + ["exit 0"])
        self.assertEqual(enough.record(), ("I", "C:\\WINDOWS"))
        return "installs"

    def test_the_kilobytes_named_are_enough_and_one_fewer_are_not(self):
        base = loading_kilobytes()

        def name(case, suffix=""):
            command, extra, hole = case
            return (f"memory-{'menus' if command == MENUS else 'command-line'}-{extra}-hole{hole}"
                    + suffix)

        def outcome(future):
            try:
                return future.result()
            except AssertionError as error:
                return error

        with ThreadPoolExecutor(AT_ONCE) as runs:
            needed = list(runs.map(lambda case: self.refused(name(case), base + case[1], case[2],
                                                             case[0]), CASES))
            enough = [runs.submit(self.installs, name(case, "-enough"), base + case[1] + n,
                                  case[2], case[0]) for case, n in zip(CASES, needed)]
            # With 1 KB needed, one fewer is the case's own run.
            fewer = [runs.submit(self.refused, name(case, "-fewer"), base + case[1] + n - 1,
                                 case[2], case[0]) if n > 1 else None
                     for case, n in zip(CASES, needed)]
            results = [(outcome(e), outcome(f) if f else 1) for e, f in zip(enough, fewer)]

        def said(one_fewer):
            return f"needs {one_fewer} KB more" if isinstance(one_fewer, int) else "fails"

        table = [f"{described(case)}: needs {n} KB more; given them, "
                 f"{'installs' if given == 'installs' else 'fails'}; given {n - 1}, "
                 f"{said(one_fewer)}"
                 for case, n, (given, one_fewer) in zip(CASES, needed, results)]
        print("\n".join(table), flush=True)
        for case, (given, one_fewer) in zip(CASES, results):
            if given != "installs":
                raise AssertionError(f"{described(case)}: given the KB named:\n{given}")
            self.assertEqual(one_fewer, 1, f"{described(case)}: given one KB fewer")


if __name__ == "__main__":
    qemu.require()
    unittest.main()
