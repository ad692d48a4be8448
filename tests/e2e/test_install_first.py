"""A first installation as a user types it, in a real terminal on a scratch copy of
sample/WINDOWS, and the Escape key in the directory entry.

The expected files in tests/golden/e2e/ are the sample's own files edited by hand by the
rules of the installation: setup.inf has the driver's 84-character entry directly under
[pointing.device] and the end mark 1Ah right behind its last line; each
system_*.ini has the two mouse.drv= lines of [boot] and [boot.description] replaced, then
the one empty line, the [Tarvmouse] header and the four value lines for the settings its
name gives, then 1Ah.
"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import InstallerTestCase, Scratch, golden, sample_tree, tree  # noqa: E402
from tmux_terminal import tmux_program  # noqa: E402

OLDER_DRIVER = b"TMOUSE.DRV - Tarvicor+ mouse driver 0.9, the one installed before\r\n\x00\x01\x02"

PROGRESS = [  # row, text from the progress column (the frame line of row 8 is in column 1)
    (8, "Copying files.................Done"),
    (10, "Updating SETUP.INF............Done"),
    (12, "Updating SYSTEM.INI file......Done"),
    (14, "Creating [TARVMOUSE] keyword..Done"),
    (16, "Installation completed"),
]


class FirstInstallation(InstallerTestCase):
    def setUp(self):
        tmux_program()

    def test_typed_directory_confirmed_settings_chosen_with_keys_and_clicks(self):
        with Scratch() as scratch:
            windows = scratch.windows("WIN31")
            (windows / "SYSTEM" / "TMOUSE.DRV").write_bytes(OLDER_DRIVER)
            with scratch.session() as run:
                run.wait_menu(1)
                run.click(1, 1)

                # The proposed directory, cursor after it; typed over with the editing keys.
                run.wait_field("C:\\WINDOWS")
                self.assertEqual(run.field()[1], 19)
                run.keys("Home", "DC")
                run.wait_field(":\\WINDOWS")
                run.keys("IC")
                run.text("c")
                run.wait_field("C:\\WINDOWS")
                run.keys("End", "BSpace", "BSpace", "BSpace", "BSpace")
                run.text("31")
                run.wait_field("C:\\WIN31")
                self.assertEqual(run.field()[1], 17)
                run.keys("Enter")

                run.wait_menu(6)
                run.keys("Enter")
                rows = run.wait_menu(9)
                for row, text in PROGRESS:
                    self.assertEqual(rows[row - 1][2:].rstrip(" \u2551"), text, "row %d" % row)
                run.keys("c")

                rows = run.wait_menu(12, 5)
                self.assertEqual(run.values(rows, 12), ["PS/2 Mouse", "North", "3"])
                run.click(12, 1)
                run.wait_menu(13)
                run.click(13, 2)
                rows = run.wait_menu(12, 1)
                self.assertEqual(run.values(rows, 12), ["Serial on COM2", "North", "3"])
                run.keys("o")
                rows = run.wait_menu(14)
                self.assertEqual(run.values(rows, 14), ["Serial on COM2"])
                run.keys("w")
                rows = run.wait_menu(12, 2)
                self.assertEqual(run.values(rows, 12), ["Serial on COM2", "West", "3"])
                run.keys("Down")
                run.wait_menu(12, 3)
                run.keys("Enter")
                rows = run.wait_menu(17)
                self.assertEqual(run.values(rows, 17), ["Serial on COM2", "West"])
                run.click(17, 1)
                rows = run.wait_menu(12, 3)
                self.assertEqual(run.values(rows, 12), ["Serial on COM2", "West", "2"])
                run.keys("f")
                run.finish()

            expected = sample_tree()
            expected.update({
                "SYSTEM.INI": golden("system_com2_west_2.ini"),
                "SYSTEM/SETUP.INF": golden("setup.inf"),
                "SYSTEM/TMOUSE.DRV": (scratch.diskette / "TMOUSE.DRV").read_bytes(),
                "SYSTEM/TMOUSE.OLD": OLDER_DRIVER,
                "SYSTEM/TMOUSE.SAV": golden("tmouse_old_kept.sav"),
            })
            self.assertFiles(tree(scratch.drive_c), {"WIN31/" + name: data for name, data in expected.items()})
            # The record held I and C:\WINDOWS: the shorter directory leaves the old tail.
            self.assertRecordWritten(scratch, "I", "C:\\WIN31")
            self.assertEqual(scratch.record(), ("I", "C:\\WIN31"))

    def test_escape_in_the_directory_entry_returns_to_the_main_menu(self):
        with Scratch() as scratch:
            scratch.windows()
            with scratch.session() as run:
                run.wait_menu(1)
                run.keys("Enter")
                run.wait_field("C:\\WINDOWS")
                run.keys("BSpace", "BSpace")
                run.text("xy")
                run.wait_field("C:\\WINDOXY")
                run.keys("Escape")
                run.wait_menu(1)
                # Anew from the main menu, the field proposes C:\WINDOWS again.
                run.keys("i")
                run.wait_field("C:\\WINDOWS")
                run.keys("Escape")
                run.wait_menu(1)
                run.keys("x")
                run.wait_menu(4)
                run.keys("Enter")
                run.finish()
            self.assertFiles(tree(scratch.drive_c), {"WINDOWS/" + name: data for name, data in sample_tree().items()})
            self.assertRecordWritten(scratch, "F")


if __name__ == "__main__":
    unittest.main()
