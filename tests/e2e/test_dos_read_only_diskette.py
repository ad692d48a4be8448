"""TARVSET.EXE in DOSBox from a diskette whose files may not be written, as an original
diskette with its write protection on: drive A: is a host folder bound read-only (see
dosbox_runner.Run), and a write to it is tried first to show that it fails. A whole
installation then runs, started from A: as a user starts it, and leaves the Windows files
installed and the diskette as it was.

It passes once the program opens for reading only what it only reads (the screen file, the
driver, the program file when its record cannot be written); until then the program shows
the floppy report at once, and the test is expected to fail. An unexpected pass fails the
run, so the mark goes when the program changes.
"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox_runner as dos  # noqa: E402

# Screen or text to wait for, then the keys typed there.
INSTALLATION = [
    (1, ["Return"]),
    (5, ["Return"]),
    (6, ["Return"]),
    ("Installation completed", ["Return"]),
    (12, ["B"]), (17, ["Return"]),  # two buttons; DOSBox's mouse has three
    (12, ["F"]),
]


class DosReadOnlyDiskette(unittest.TestCase):
    def test_installation_from_a_read_only_diskette(self):
        commands = ["a:", "echo probe > A:\\PROBE.TXT", "TARVSET"]
        with dos.Run("read-only-diskette", commands, windowed=True, read_only_a=True) as run:
            for step, keys in INSTALLATION:
                if isinstance(step, int):
                    run.wait_screen(step, label=f"screen{step}")
                else:
                    run.wait_text(step, label="progress")
                run.keys(*keys)
            self.assertTrue(run.wait_exit(30), "TARVSET did not return to DOS")
        diskette = dos.tree(run.drive_a)
        self.assertNotIn("PROBE.TXT", diskette, "drive A: could be written")
        self.assertEqual(diskette, {name: (dos.DOS_DIR / name).read_bytes()
                                    for name in ("TARVSET.EXE", "TARVSET.SCR", "TMOUSE.DRV")})
        installed = dos.tree(run.drive_c / "WINDOWS")
        self.assertEqual(installed["SYSTEM/TMOUSE.DRV"], (dos.DOS_DIR / "TMOUSE.DRV").read_bytes())
        self.assertIn(b"[Tarvmouse]\r\n", installed["SYSTEM.INI"])
        self.assertIn(b"BUTTONS=2\r\n", installed["SYSTEM.INI"])
        self.assertEqual([name for name in installed if name.endswith(".TVB")], [])


if __name__ == "__main__":
    dos.require("Xvfb", "xdotool", "import", "convert", "mcopy", "unshare", "mount")
    unittest.main()
