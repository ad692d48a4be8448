"""TARVSET.EXE without menus in DOSBox, from a batch file: it installs into C:\\WINDOWS with
the settings of its command line, writes its steps to a log through standard output, and
answers an ERRORLEVEL that IF ERRORLEVEL tells apart; a directory without Windows gives 2
and changes nothing; /R takes the driver out again, and a second /R finds nothing to
remove (8). No display is needed."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox_runner as dos  # noqa: E402
from catalogue import outcome_lines  # noqa: E402

BATCH = "\r\n".join([
    "@echo off",
    "A:\\TARVSET C:\\NOWHERE > C:\\NOWHERE.LOG",
    "if errorlevel 3 goto wrong",
    "if errorlevel 2 echo 2 > C:\\NOWHERE.TXT",
    "A:\\TARVSET C:\\WINDOWS /T:COM2 /B:2 /O:W > C:\\LOG.TXT",
    "if errorlevel 1 goto failed",
    "echo 0 > C:\\CODE.TXT",
    "goto remove",
    ":failed",
    "echo failed > C:\\CODE.TXT",
    "goto end",
    ":wrong",
    "echo wrong > C:\\NOWHERE.TXT",
    "goto end",
    ":remove",
    "copy C:\\WINDOWS\\SYSTEM.INI C:\\INSTALLD.INI > NUL",
    "A:\\TARVSET C:\\WINDOWS /R > C:\\REMOVE.LOG",
    "if errorlevel 1 goto end",
    "echo 0 > C:\\REMOVED.TXT",
    "A:\\TARVSET C:\\WINDOWS /R > C:\\AGAIN.LOG",
    "if errorlevel 9 goto end",
    "if errorlevel 8 echo 8 > C:\\AGAIN.TXT",
    ":end",
    ""])


class DosUnattended(unittest.TestCase):
    def test_batch_file_installs_and_tests_the_errorlevel(self):
        run = dos.Run("unattended", ["c:", "call INSTALL.BAT"])
        (run.drive_c / "INSTALL.BAT").write_bytes(BATCH.encode("ascii"))
        with run:
            self.assertTrue(run.wait_exit(90), "the batch file did not end")
        c = run.drive_c
        self.assertEqual((c / "NOWHERE.TXT").read_bytes().strip(), b"2")
        self.assertIn(b"Directory Not Found", (c / "NOWHERE.LOG").read_bytes())
        self.assertEqual((c / "CODE.TXT").read_bytes().strip(), b"0",
                         (c / "LOG.TXT").read_bytes().decode("ascii", "replace"))

        log = (c / "LOG.TXT").read_bytes().decode("ascii").splitlines()
        self.assertEqual(log, ["Copying files.................Done",
                               "Updating SETUP.INF............Done",
                               "Updating SYSTEM.INI file......Done",
                               "Creating [TARVMOUSE] keyword..Done",
                               *outcome_lines("Done", "C:\\WINDOWS"),
                               "Mouse settings in SYSTEM.INI: Serial on COM2, West, 2 buttons."])
        golden = dos.SOURCE / "tests" / "golden" / "e2e"
        windows = c / "WINDOWS"
        self.assertEqual((c / "INSTALLD.INI").read_bytes(),
                         (golden / "system_com2_west_2.ini").read_bytes())

        # Removed: both files are those of before, with the end mark the program writes.
        self.assertEqual((c / "REMOVED.TXT").read_bytes().strip(), b"0",
                         (c / "REMOVE.LOG").read_bytes().decode("ascii", "replace"))
        self.assertIn(b"Driver Removed", (c / "REMOVE.LOG").read_bytes())
        sample = dos.SOURCE / "sample" / "WINDOWS"
        self.assertEqual((windows / "SYSTEM.INI").read_bytes(),
                         (sample / "SYSTEM.INI").read_bytes() + b"\x1a")
        self.assertEqual((windows / "SYSTEM" / "SETUP.INF").read_bytes(),
                         (sample / "SYSTEM" / "SETUP.INF").read_bytes() + b"\x1a")
        self.assertFalse((windows / "SYSTEM" / "TMOUSE.DRV").exists())
        self.assertFalse((windows / "SYSTEM" / "TMOUSE.SAV").exists())
        self.assertEqual((c / "AGAIN.TXT").read_bytes().strip(), b"8")
        self.assertIn(b"Nothing to Remove", (c / "AGAIN.LOG").read_bytes())
        exe = dos.image_read(run.image, "TARVSET.EXE", run.folder / "TARVSET.EXE")
        self.assertEqual(dos.state_record(exe)[0], "F")


if __name__ == "__main__":
    dos.require("dosbox", "mcopy")
    unittest.main()
