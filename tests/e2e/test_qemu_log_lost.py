"""TARVSET.EXE on FreeDOS with its log on a full disk: B:, the diskette it runs from, has no
free cluster left, and a batch file sends the log there with > B:\\LOG.TXT. DOS takes none
of the log's bytes (a short count, as a full disk gives it); the installation goes on to its
end and its exit code, and the error handle, which the redirection leaves on the screen,
says that the log was lost. (DOSBox cannot show this: its host folders take every byte into
a buffer, and its FAT code writes over a full disk's files.)"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import fat_images as fat  # noqa: E402
import qemu_runner as qemu  # noqa: E402
from e2e_paths import golden  # noqa: E402

NOTICE = "TARVSET could not write its log to standard output"
BATCH = "\r\n".join([
    "@ECHO OFF",
    "B:\\TARVSET C:\\WINDOWS /T:PS2 /B:3 /O:N > B:\\LOG.TXT",
    "SET CODE=0",
    "FOR %%N IN (1 2 3 4 5 6 7 8 9) DO IF ERRORLEVEL %%N SET CODE=%%N",
    "ECHO code %CODE% > COM1",
    "FLUSH"]) + "\r\n"


class QemuLogLost(unittest.TestCase):
    def test_a_log_on_a_full_diskette(self):
        machine = qemu.Machine("log-lost", ["CALL A:\\RUN.BAT"], files={"RUN.BAT": BATCH},
                               mouse=False, stay=True)
        self.assertEqual(fat.fill(machine.image, 0), 0)
        with machine:
            self.assertEqual(machine.wait_serial("code", timeout=120), "code 0",
                             machine.describe())
            rows = machine.screen()
        self.assertIn(NOTICE, "\n".join(rows), "\n".join(rows))
        files = machine.c_tree()
        self.assertEqual(files["SYSTEM.INI"], golden("system_ps2_north_3.ini"))
        self.assertEqual(files["SYSTEM/SETUP.INF"], golden("setup.inf"))


if __name__ == "__main__":
    qemu.require()
    unittest.main()
