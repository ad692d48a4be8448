"""TARVSET.EXE in DOSBox after a replacement stopped between DOS's two renames.

DOS cannot rename over a file: a replacement renames SYSTEM.INI to SYSTEM.TVO, the work file
SYSTEM.TVB to SYSTEM.INI, and deletes SYSTEM.TVO. A stop between the renames leaves no
SYSTEM.INI beside both whole files; the next run puts the complete work file in place, or
the old file back where the work file is not complete, and goes on as if nothing had
happened. Run from a batch file without menus; no display is needed.
"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox_runner as dos  # noqa: E402

GOLDEN = dos.SOURCE / "tests" / "golden" / "e2e"
SAMPLE = dos.SOURCE / "sample" / "WINDOWS"
INSTALLED = (GOLDEN / "system_ps2_north_3.ini").read_bytes()
# SYSTEM.INI as the boot entries' commit leaves it, before the settings section's.
BOOT_ONLY = INSTALLED[:INSTALLED.index(b"[Tarvmouse]") - 2] + b"\x1a"


def batch(*lines):
    return ("\r\n".join(("@echo off",) + lines + ("",))).encode("ascii")


class DosReplacement(unittest.TestCase):
    def test_a_stop_between_the_two_renames_is_put_right_by_the_next_run(self):
        marked = BOOT_ONLY[:-1] + b"; from the work file\r\n\x1a"
        cases = [
            # The work file is whole: it takes the name, and the installation goes on.
            ("whole", marked),
            # It is cut short (as a hand or a broken disk may leave it): the old file comes
            # back, and the installation goes on from there.
            ("cut", marked[:200]),
        ]
        for name, work in cases:
            with self.subTest(name):
                run = dos.Run("replace-stopped-" + name, ["c:", "call RUN.BAT"])
                windows = run.drive_c / "WINDOWS"
                (windows / "SYSTEM.INI").rename(windows / "SYSTEM.TVO")
                (windows / "SYSTEM.TVB").write_bytes(work)
                (run.drive_c / "RUN.BAT").write_bytes(batch(
                    "A:\\TARVSET C:\\WINDOWS /T:PS2 /B:3 /O:N > C:\\LOG.TXT",
                    "if errorlevel 1 goto end",
                    "echo 0 > C:\\CODE.TXT",
                    ":end"))
                with run:
                    self.assertTrue(run.wait_exit(90), "the batch file did not end")
                log = (run.drive_c / "LOG.TXT").read_bytes().decode("ascii", "replace")
                self.assertTrue((run.drive_c / "CODE.TXT").exists(), log)
                ini = (windows / "SYSTEM.INI").read_bytes()
                if name == "whole":
                    self.assertIn(b"\r\n; from the work file\r\n", ini)
                    self.assertIn(b"\r\nmouse.drv=tmouse.drv\r\n", ini)
                    self.assertIn(b"\r\n[Tarvmouse]\r\n", ini)
                else:
                    self.assertEqual(ini, INSTALLED)
                self.assertEqual((windows / "SYSTEM" / "SETUP.INF").read_bytes(),
                                 (GOLDEN / "setup.inf").read_bytes())
                names = sorted(path.name for path in windows.iterdir())
                self.assertEqual(names, sorted(path.name for path in SAMPLE.iterdir()))


if __name__ == "__main__":
    dos.require("mcopy")
    unittest.main()
