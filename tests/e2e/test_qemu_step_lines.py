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

# A machine under load may take long to boot with QEMU's emulation.
BOOT = 120

INSTALLED = ["Copying files.................Done", "Updating SETUP.INF............Done",
             "Updating SYSTEM.INI file......Done", "Creating [TARVMOUSE] keyword..Done",
             "Installation completed"]
REMOVED = ["Driver Removed: SYSTEM.INI and SETUP.INF name the drivers they named before the "
           "installation."]


class QemuStepLines(unittest.TestCase):
    def test_each_step_is_one_line_on_the_console(self):
        commands = (["CLS"] + ["ECHO filler %d" % n for n in range(30)]
                    + ["ECHO first", "B:\\TARVSET C:\\WINDOWS /T:PS2 /B:2 /O:N",
                       "B:\\TARVSET C:\\WINDOWS /R", "ECHO last", "ECHO ended > COM1"])
        with qemu.Machine("step-lines", commands, stay=True) as machine:
            machine.wait_serial("ended", timeout=BOOT + 60)
            rows = [row.rstrip() for row in machine.wait_text("last", label="console")]
        first, last = rows.index("first"), rows.index("last")
        # The removal's line is longer than a row: the console wraps it.
        printed = rows[first + 1:last]
        wrapped = [REMOVED[0][:80].rstrip(), REMOVED[0][80:]]
        self.assertEqual(printed, INSTALLED + wrapped, "\n".join(rows))


if __name__ == "__main__":
    qemu.require()
    unittest.main()
