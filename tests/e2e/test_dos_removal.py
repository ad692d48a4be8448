"""TARVSET.EXE in DOSBox: a first installation over an older driver keeps what it replaces,
and a later start takes the driver out of Windows again from its settings menu. Enter on
the confirmation keeps the driver; its second item removes it. Then SYSTEM.INI and
SYSTEM\\SETUP.INF are those of before with an end mark, the older driver is back as
TMOUSE.DRV, the backup and the saved values are gone, and the record says F. The removal
runs from the diskette's drive, so that the commit's renames and the driver's copy work on
another drive than the current one.
"""

import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox_runner as dos  # noqa: E402

# Without the driver's signature: the record the program is built with names C:\WINDOWS,
# and a signed driver there would be taken for an installed one.
OLDER_DRIVER = b"an older mouse driver\r\n\x00\x01\x02"

INSTALLATION = [
    (1, ["Return"]),             # main menu: install
    (5, ["Return"]),             # the proposed C:\WINDOWS
    (6, ["Return"]),             # confirmation: install now
    ("Installation completed", ["Return"]),
    (12, ["F"]),                 # finish
]
REMOVAL = [
    (12, ["R"]),
    (21, ["Return"]),            # the highlight keeps the driver
    (12, ["R"]),
    (21, ["R"]),                 # remove the driver now
    (22, ["Return"]),
]


def dos_run(run, steps):
    """Waits for each screen and types its keys; answers the rows of each screen by number."""
    shown = {}
    for step, keys in steps:
        if isinstance(step, int):
            shown[step] = run.wait_screen(step, label=f"screen{step}")
        else:
            run.wait_text(step, label="progress")
        run.keys(*keys)
    return shown


class DosRemoval(unittest.TestCase):
    def test_installed_then_removed_at_a_later_start(self):
        drive_c = dos.RUNS / "removal-c"
        if drive_c.exists():
            shutil.rmtree(drive_c)
        shutil.copytree(dos.SOURCE / "sample", drive_c)
        (drive_c / "WINDOWS" / "SYSTEM" / "TMOUSE.DRV").write_bytes(OLDER_DRIVER)
        before = dos.tree(drive_c / "WINDOWS")

        # Started from A:, as from the diskette: DOSBox's REN, run from A: on a path of C:,
        # renames nothing, so the older driver is kept by DOS's own rename.
        with dos.Run("removal-install", ["a:", "TARVSET"], windowed=True,
                     drive_c=drive_c) as first:
            dos_run(first, INSTALLATION)
            self.assertTrue(first.wait_exit(30), "TARVSET did not return to DOS")
        installed = dos.tree(first.drive_c / "WINDOWS")
        # The diskette is as it was: its driver kept its name.
        self.assertEqual(dos.image_read(first.image, "TMOUSE.DRV", first.folder / "TMOUSE.DRV"),
                         (dos.DOS_DIR / "TMOUSE.DRV").read_bytes())
        self.assertNotIn("TMOUSE.OLD", dos.image_names(first.image))
        self.assertEqual(installed["SYSTEM/TMOUSE.OLD"], OLDER_DRIVER)
        self.assertEqual(installed["SYSTEM/TMOUSE.SAV"],
                         (dos.SOURCE / "tests" / "golden" / "e2e" / "tmouse_old_kept.sav").read_bytes())

        with dos.Run("removal-remove", ["a:", "TARVSET"], windowed=True, image=first.image,
                     drive_c=first.drive_c) as second:
            shown = dos_run(second, REMOVAL)
            self.assertTrue(second.wait_exit(30), "TARVSET did not return to DOS")
        # The removal's screens name the directory they act on, on a row of its own.
        for number, row in ((12, 6), (21, 8), (22, 8)):
            self.assertEqual(shown[number][row - 1][5:].split(" ")[0], "C:\\WINDOWS", number)
        removed = dos.tree(second.drive_c / "WINDOWS")
        expected = dict(before)
        for name in ("SYSTEM.INI", "SYSTEM/SETUP.INF"):
            expected[name] += b"\x1a"
        self.assertEqual(sorted(removed), sorted(expected))
        for name in expected:
            self.assertEqual(removed[name], expected[name], name)
        exe = dos.image_read(second.image, "TARVSET.EXE", second.folder / "TARVSET.EXE")
        self.assertEqual(dos.state_record(exe)[0], "F")


if __name__ == "__main__":
    dos.require("Xvfb", "xdotool", "import", "convert", "mcopy")
    unittest.main()
