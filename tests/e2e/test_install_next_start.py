"""What the state record makes of the next start: an installed driver opens the settings
menu with the values read back from SYSTEM.INI, and an installation declined at the
confirmation resumes there."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from file_trees import installed_sample  # noqa: E402
from installer_session import InstallerTestCase, Scratch, golden, sample_tree, tree  # noqa: E402
from tmux_terminal import tmux_program  # noqa: E402


def in_windows(files):
    return {"WINDOWS/" + name: data for name, data in files.items()}


class NextStart(InstallerTestCase):
    def setUp(self):
        tmux_program()

    def test_installed_driver_opens_the_settings_with_the_values_read_back(self):
        with Scratch() as scratch:
            scratch.installed_by_hand()
            installed = tree(scratch.drive_c)

            with scratch.session() as run:
                rows = run.wait_menu(12, 5)
                self.assertEqual(run.values(rows, 12), ["Serial on COM2", "West", "2"])
                # Escape in a value menu keeps the value.
                run.keys("m")
                run.wait_menu(13)
                run.keys("Escape")
                rows = run.wait_menu(12, 1)
                self.assertEqual(run.values(rows, 12), ["Serial on COM2", "West", "2"])
                run.keys("d")
                rows = run.wait_menu(12, 4)
                self.assertEqual(run.values(rows, 12), ["PS/2 Mouse", "North", "3"])
                run.keys("m")
                run.wait_menu(13)
                run.keys("b")
                rows = run.wait_menu(12, 1)
                self.assertEqual(run.values(rows, 12), ["Tarvicor Bus Mouse", "North", "3"])
                run.click(12, 2)
                rows = run.wait_menu(14)
                self.assertEqual(run.values(rows, 14), ["Tarvicor Bus Mouse"])
                run.click(14, 3)
                rows = run.wait_menu(12, 2)
                self.assertEqual(run.values(rows, 12), ["Tarvicor Bus Mouse", "East", "3"])
                run.click(12, 5)
                run.finish()

            installed["WINDOWS/SYSTEM.INI"] = golden("system_bus_east_3.ini")
            self.assertFiles(tree(scratch.drive_c), installed)
            self.assertRecordWritten(scratch, "I", "C:\\WINDOWS")

    def test_declined_installation_resumes_at_the_confirmation(self):
        with Scratch() as scratch:
            scratch.windows()
            with scratch.session() as run:
                run.wait_menu(1)
                run.keys("Enter")
                run.wait_field("C:\\WINDOWS")
                run.keys("Enter")
                run.wait_menu(6)
                run.keys("x")
                run.finish()
            self.assertFiles(tree(scratch.drive_c), in_windows(sample_tree()))
            self.assertRecordWritten(scratch, "P", "C:\\WINDOWS")

            # The confirmation comes first: a main menu or a directory entry would wait for
            # keys and never give way to it.
            with scratch.session() as run:
                run.wait_menu(6)
                run.click(6, 1)
                run.wait_menu(9)
                run.keys("Enter")
                rows = run.wait_menu(12, 5)
                self.assertEqual(run.values(rows, 12), ["PS/2 Mouse", "North", "3"])
                run.keys("Enter")
                run.finish()
            installed = installed_sample("system_ps2_north_3.ini",
                                         (scratch.diskette / "TMOUSE.DRV").read_bytes())
            self.assertFiles(tree(scratch.drive_c), in_windows(installed))
            self.assertRecordWritten(scratch, "I", "C:\\WINDOWS")


if __name__ == "__main__":
    unittest.main()
