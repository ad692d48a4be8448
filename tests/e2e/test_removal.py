"""The Linux program in a real terminal: the driver installed through the menus, then taken
out of Windows again from its settings menu. The confirmation's highlight keeps the driver,
so Enter there only returns to the settings; its second item removes, and the Windows
files are those of before the installation with an end mark, the driver and the saved
values gone and the record F. Without saved values nothing is removed."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import InstallerTestCase, Scratch, golden, sample_tree, tree  # noqa: E402
from tmux_terminal import tmux_program  # noqa: E402

OLDER_DRIVER = b"TMOUSE.DRV - Tarvicor+ mouse driver 0.9, the one installed before\r\n"


def in_windows(files):
    return {"WINDOWS/" + name: data for name, data in files.items()}


def with_end_marks(files):
    files = dict(files)
    for name in ("SYSTEM.INI", "SYSTEM/SETUP.INF"):
        files[name] += b"\x1a"
    return files


class Removal(InstallerTestCase):
    def setUp(self):
        tmux_program()

    def test_installed_then_removed_through_the_settings_menu(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            (windows / "SYSTEM" / "TMOUSE.DRV").write_bytes(OLDER_DRIVER)
            # The record the program is built with names C:\WINDOWS, where the older driver
            # would be taken for an installed one.
            scratch.set_record("F", None)
            before = tree(windows)
            with scratch.session() as run:
                run.install_to_settings()
                # The sixth item, one Down from Finish; Enter on the confirmation keeps.
                run.keys("Down")
                run.wait_menu(12, 6)
                run.keys("Enter")
                run.wait_menu(21, 1)
                run.keys("Enter")
                run.wait_menu(12, 6)
                run.keys("r")
                run.wait_menu(21, 1)
                run.keys("r")
                run.wait_menu(22)
                run.keys("Enter")
                run.finish()
            after = tree(windows)
            self.assertEqual(after, with_end_marks(before))
            self.assertEqual(after["SYSTEM/TMOUSE.DRV"], OLDER_DRIVER)
            self.assertRecordWritten(scratch, "F")

    def test_a_later_start_removes_what_an_earlier_one_installed(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            with scratch.session() as run:
                run.install_to_settings()
                run.keys("f")
                run.finish()
            self.assertEqual(tree(windows)["SYSTEM/TMOUSE.SAV"], golden("tmouse.sav"))
            self.assertRecordWritten(scratch, "I", "C:\\WINDOWS")

            with scratch.session() as run:
                run.wait_menu(12, 5)
                run.click(12, 6)
                run.wait_menu(21, 1)
                run.click(21, 2)
                run.wait_menu(22)
                run.keys("Enter")
                run.finish()
            self.assertFiles(tree(scratch.drive_c), in_windows(with_end_marks(sample_tree())))
            self.assertRecordWritten(scratch, "F")

    def test_nothing_saved_nothing_removed(self):
        with Scratch() as scratch:
            scratch.installed_by_hand()
            installed = tree(scratch.drive_c)
            with scratch.session() as run:
                run.wait_menu(12, 5)
                run.keys("r")
                run.wait_menu(21, 1)
                run.keys("r")
                run.wait_menu(23)
                run.keys("Enter")
                run.finish()
            self.assertFiles(tree(scratch.drive_c), installed)
            self.assertRecordWritten(scratch, "I", "C:\\WINDOWS")


if __name__ == "__main__":
    unittest.main()
