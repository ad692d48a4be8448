"""A settings step that cannot write its section must say so. The Linux program runs
without menus under a file size limit (ulimit -f, as a quota gives) that the driver copy and
both edits fit under but the work file of SYSTEM.INI with the section does not, since the
section makes it larger. The run must end without "Done" after the settings step and
without "Installation completed", with the exit code of a failed update, SYSTEM.INI whole
and naming the driver; the next run, without the limit, finishes the work."""

import os
import resource
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import SAMPLE, Scratch  # noqa: E402

SETTINGS_STEP = "Creating [TARVMOUSE] keyword.."
# SYSTEM.INI as large as this: its boot entries' edit takes 13 bytes off, the section adds
# about 60, and the limit lies between.
INI_SIZE = 4076
LIMIT = INI_SIZE + 24


def near_the_limit(ini):
    """SYSTEM.INI with a comment in front that brings it to INI_SIZE bytes."""
    return b"; " + b"x" * (INI_SIZE - len(ini) - 4) + b"\r\n" + ini


class SettingsThatCannotBeWritten(unittest.TestCase):
    def run_program(self, scratch, *arguments, limit=None):
        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        result = subprocess.run([str(scratch.program), *arguments], cwd=scratch.drive_c,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                                preexec_fn=limited if limit else None)
        return result.returncode, result.stdout.decode("ascii", "replace")

    def test_a_settings_step_that_cannot_write_says_so(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            ini = near_the_limit((SAMPLE / "SYSTEM.INI").read_bytes())
            (windows / "SYSTEM.INI").write_bytes(ini)
            scratch.set_record("F", "")
            code, output = self.run_program(scratch, "C:\\WINDOWS", limit=LIMIT)
            lines = output.splitlines()
            self.assertEqual(lines[:4], ["Copying files.................Done",
                                         "Updating SETUP.INF............Done",
                                         "Updating SYSTEM.INI file......Done",
                                         SETTINGS_STEP], output)
            self.assertEqual(code, 6, output)
            self.assertNotIn("Installation completed", output)
            self.assertIn("Windows Files Not Updated", output)
            # The program file is larger than the limit too: its record cannot be written,
            # and the run says so.
            self.assertIn("the next start will not resume", output)
            after = (windows / "SYSTEM.INI").read_bytes()
            self.assertTrue(after.endswith(b"\x1a"), "SYSTEM.INI is whole")
            self.assertIn(b"\r\nmouse.drv=tmouse.drv\r\n", after)
            self.assertNotIn(b"[Tarvmouse]", after)
            self.assertFalse((windows / "SYSTEM.TVB").exists())

            code, output = self.run_program(scratch, "C:\\WINDOWS")
            self.assertEqual(code, 0, output)
            self.assertIn(b"[Tarvmouse]\r\nTYPE=", (windows / "SYSTEM.INI").read_bytes())
            self.assertEqual(scratch.record(), ("I", "C:\\WINDOWS"))


if __name__ == "__main__":
    unittest.main()
