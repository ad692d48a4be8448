"""TARVSET.EXE without menus on FreeDOS, its output on the console: each step reads as one line,
its "Done" on the same line, although FreeCOM, which the program runs for each copy, del and
ren, writes a line end of its own before every command. The run starts with the cursor on
the bottom row, where such a line end would scroll the screen, and a second run's removal
line follows the first run's lines directly."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import qemu_runner as qemu  # noqa: E402
from catalogue import outcome_lines  # noqa: E402

# A machine under load may take long to boot with QEMU's emulation.
BOOT = 120


INSTALLED = ["Copying files.................Done", "Updating SETUP.INF............Done",
             "Updating SYSTEM.INI file......Done", "Creating [TARVMOUSE] keyword..Done",
             *outcome_lines("Done", "C:\\WINDOWS"),
             "Mouse settings in SYSTEM.INI: PS/2 Mouse, North, 2 buttons."]
REMOVED = outcome_lines("Removed", "C:\\WINDOWS")


class QemuStepLines(unittest.TestCase):
    def run_installation_and_removal(self, name, before=(), files=None):
        commands = (["CLS"] + ["ECHO filler %d" % n for n in range(30)] + list(before)
                    + ["ECHO first", "B:\\TARVSET C:\\WINDOWS /T:PS2 /B:2 /O:N",
                       "B:\\TARVSET C:\\WINDOWS /R", "ECHO last", "ECHO ended > COM1"])
        with qemu.Machine(name, commands, stay=True, files=files) as machine:
            machine.wait_serial("ended", timeout=BOOT + 60)
            rows = [row.rstrip() for row in machine.wait_text("last", label="console")]
        self.assertIn("first", rows, "the console scrolled past the first line:\n" + "\n".join(rows))
        first, last = rows.index("first"), rows.index("last")
        printed = rows[first + 1:last]
        self.assertEqual(printed, INSTALLED + REMOVED, "\n".join(rows))

    def test_each_step_is_one_line_on_the_console(self):
        self.run_installation_and_removal("step-lines")

    def test_an_interpreter_that_writes_more_leaves_no_line_of_its_own(self):
        commands, files = qemu.noisy_interpreter()
        self.run_installation_and_removal("step-lines-noisy", commands, files)


if __name__ == "__main__":
    qemu.require()
    unittest.main()
