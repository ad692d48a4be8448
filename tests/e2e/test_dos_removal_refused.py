"""TARVSET.EXE in DOSBox, from a batch file: installed into C:\\WINDOWS, then the mouse
driver that Windows used before is deleted, and /R is refused with ERRORLEVEL 9. Nothing
changes: SYSTEM.INI still names the installed driver, TMOUSE.DRV and TMOUSE.SAV stay, and
the record still says installed. No display is needed."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox_runner as dos  # noqa: E402

BATCH = "\r\n".join([
    "@echo off",
    "A:\\TARVSET C:\\WINDOWS > C:\\INSTALL.LOG",
    "if errorlevel 1 goto end",
    "del C:\\WINDOWS\\SYSTEM\\MOUSE.DRV",
    "copy C:\\WINDOWS\\SYSTEM.INI C:\\INSTALLD.INI > NUL",
    "A:\\TARVSET C:\\WINDOWS /R > C:\\REMOVE.LOG",
    "if errorlevel 10 goto end",
    "if errorlevel 9 echo 9 > C:\\CODE.TXT",
    ":end",
    ""])


class DosRemovalRefused(unittest.TestCase):
    def test_a_removal_that_would_leave_windows_without_its_driver_changes_nothing(self):
        run = dos.Run("removal-refused", ["c:", "call REMOVE.BAT"])
        (run.drive_c / "REMOVE.BAT").write_bytes(BATCH.encode("ascii"))
        with run:
            self.assertTrue(run.wait_exit(90), "the batch file did not end")
        c = run.drive_c
        log = (c / "REMOVE.LOG").read_bytes().decode("ascii", "replace")
        self.assertTrue((c / "CODE.TXT").exists(), log)
        self.assertEqual((c / "CODE.TXT").read_bytes().strip(), b"9", log)
        self.assertIn("Removal Refused", log)
        self.assertIn("mouse.drv, which is not there", log)
        windows = c / "WINDOWS"
        self.assertEqual((windows / "SYSTEM.INI").read_bytes(), (c / "INSTALLD.INI").read_bytes())
        self.assertIn(b"\r\nmouse.drv=tmouse.drv\r\n", (windows / "SYSTEM.INI").read_bytes())
        self.assertTrue((windows / "SYSTEM" / "TMOUSE.DRV").exists())
        self.assertTrue((windows / "SYSTEM" / "TMOUSE.SAV").exists())
        self.assertFalse((windows / "SYSTEM" / "MOUSE.DRV").exists())
        exe = dos.image_read(run.image, "TARVSET.EXE", run.folder / "TARVSET.EXE")
        self.assertEqual(dos.state_record(exe), ("I", "C:\\WINDOWS"))


if __name__ == "__main__":
    dos.require("dosbox", "mcopy")
    unittest.main()
