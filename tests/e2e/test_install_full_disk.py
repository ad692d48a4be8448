"""An installation onto a Windows drive that fills up during the driver copy: drive C: is a
small tmpfs (the tests run as root), filled so that a few KB are left, and the driver on the
diskette is larger than that. The copy fails, the copy failure screen says so, and SYSTEM is
as it was: the driver that was installed is there under its own name, no backup was made of
it and no part of the copy is left."""

import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import InstallerTestCase, Scratch, tree  # noqa: E402
from tmux_terminal import tmux_program  # noqa: E402
from small_disks import fill, unmount  # noqa: E402

FORMER_DRIVER = b"TMOUSE.DRV - Tarvicor+ mouse driver 0.9, the one installed before\r\n"
DRIVER_SIZE = 40 * 1024  # the diskette's driver, padded: more than the room left
ROOM_LEFT = 8 * 1024


class FullDisk(InstallerTestCase):
    def setUp(self):
        tmux_program()

    def test_a_copy_that_fills_the_disk_leaves_the_installed_driver(self):
        for name, former in (("a driver installed before", FORMER_DRIVER), ("no driver before", None)):
            with self.subTest(name), Scratch() as scratch:
                mounted = subprocess.run(
                    ["mount", "-t", "tmpfs", "-o", "size=256k", "tarvset-full", str(scratch.drive_c)],
                    capture_output=True, text=True)
                self.assertEqual(mounted.returncode, 0,
                                 "a small tmpfs as drive C: (run as root): " + mounted.stderr)
                try:
                    windows = scratch.windows()
                    if former is not None:
                        (windows / "SYSTEM" / "TMOUSE.DRV").write_bytes(former)
                    driver = scratch.diskette / "TMOUSE.DRV"
                    driver.write_bytes(driver.read_bytes().ljust(DRIVER_SIZE, b"\0"))
                    scratch.set_record("F", None)  # a first installation, not a start of the installed one
                    fill(scratch.drive_c, ROOM_LEFT)
                    before = tree(windows)

                    with scratch.session() as run:
                        run.wait_menu(1)
                        run.keys("Enter")
                        run.wait_field("C:\\WINDOWS")
                        run.keys("Enter")
                        run.wait_menu(6)
                        run.keys("Enter")
                        run.wait_menu(15)
                        run.keys("Enter")
                        run.finish()
                    self.assertFiles(tree(windows), before)
                finally:
                    unmount(scratch.drive_c)


if __name__ == "__main__":
    unittest.main()
