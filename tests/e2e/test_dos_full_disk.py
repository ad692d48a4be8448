"""TARVSET.EXE in DOSBox installing onto a C: that fills up during the driver copy: C: is a
host folder on a small tmpfs (the tests run as root) holding the sample with an older driver
in SYSTEM and a filler file that leaves 8 KB, and the driver on the diskette is larger than
that. (A FAT image will not do: DOSBox's own FAT code writes over the filler's clusters
instead of finding the disk full.) The copy fails, screen 15 says so, and C: is as it was:
the older driver under its own name, no backup of it, no part of the copy.

The program starts from C: (A:\\TARVSET), as in test_dos_install.
"""

import shutil
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox_runner as dos  # noqa: E402
from small_disks import fill, unmount  # noqa: E402

# Without the driver's signature, so that the start does not take it for an installed one.
OLDER_DRIVER = b"TMOUSE.DRV 0.9, an older mouse driver for Windows\r\n"
DRIVER_SIZE = 40 * 1024
ROOM_LEFT = 8 * 1024


class DosFullDisk(unittest.TestCase):
    def test_a_copy_that_fills_the_disk_leaves_the_older_driver(self):
        run = dos.Run("full-disk", ["c:", "A:\\TARVSET"], windowed=True)
        shutil.rmtree(run.drive_c)
        run.drive_c.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tarvset-full",
                                  str(run.drive_c)], capture_output=True, text=True)
        self.assertEqual(mounted.returncode, 0, "a small tmpfs as drive C: (run as root): " + mounted.stderr)
        try:
            shutil.copytree(dos.SOURCE / "sample", run.drive_c, dirs_exist_ok=True)
            (run.drive_c / "WINDOWS" / "SYSTEM" / "TMOUSE.DRV").write_bytes(OLDER_DRIVER)
            driver = run.folder / "TMOUSE.DRV"
            driver.write_bytes(dos.image_read(run.image, "TMOUSE.DRV", driver).ljust(DRIVER_SIZE, b"\0"))
            dos.mtools("mcopy", "-o", "-i", str(run.image), str(driver), "::/TMOUSE.DRV")
            fill(run.drive_c, ROOM_LEFT)
            before = dos.tree(run.drive_c)
            with run:
                run.wait_screen(1)
                run.keys("Return")
                run.wait_screen(5)
                run.keys("Return")
                run.wait_screen(6)
                run.keys("Return")
                run.wait_screen(15, label="full-disk")
                run.keys("Return")
                self.assertTrue(run.wait_exit(60), "TARVSET did not return to DOS")
            after = dos.tree(run.drive_c)
            self.assertEqual(sorted(after), sorted(before))
            for name in before:
                self.assertEqual(after[name], before[name], name)
        finally:
            unmount(run.drive_c)


if __name__ == "__main__":
    dos.require("Xvfb", "xdotool", "import", "convert", "mcopy", "mattrib")
    unittest.main()
