"""The longest directory the entry field takes, 64 characters, beside another Windows folder
whose name is the first 62 of them: whatever the run does, it must not edit or litter that
other folder, and "Installation completed" must mean that the typed directory's files were
edited."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from file_trees import installed_sample  # noqa: E402
from installer_session import InstallerTestCase, Scratch, sample_tree, tree  # noqa: E402
from tmux_terminal import tmux_program  # noqa: E402

TYPED = "C:\\" + "\\".join(["ABCDEFGH"] * 6) + "\\WINDOWS"
PREFIX = TYPED[:62]  # C:\...\WINDO
# Refusal screens and the letter each writes back; P comes with the typed directory, whose
# 64 characters and NUL fit the record.
REFUSALS = {10: "P", 11: "P", 15: "P", 20: "P", 18: "F", 19: "F"}


def folder(directory):
    return directory[3:].replace("\\", "/")


class LongDirectory(InstallerTestCase):
    def setUp(self):
        tmux_program()

    def test_64_characters_beside_a_folder_named_by_their_first_62(self):
        self.assertEqual(len(TYPED), 64)
        with Scratch() as scratch:
            typed = scratch.windows(folder(TYPED))
            other = scratch.windows(folder(PREFIX))
            with scratch.session() as run:
                run.wait_menu(1)
                run.keys("Enter")
                run.wait_field("C:\\WINDOWS")
                for _ in "C:\\WINDOWS":
                    run.keys("BSpace")
                run.text(TYPED)
                run.wait_field(TYPED)
                run.keys("Enter")
                shown = run.wait_any_menu((6,) + tuple(REFUSALS))
                if shown == 6:
                    run.keys("Enter")
                    shown = run.wait_any_menu((9,) + tuple(REFUSALS))
                completed = shown == 9
                run.keys("x" if shown in (18, 19) else "Enter")
                if completed:
                    run.wait_menu(12, 5)
                    run.keys("f")
                run.finish()

            if completed:
                installed = installed_sample("system_ps2_north_3.ini",
                                             (scratch.diskette / "TMOUSE.DRV").read_bytes())
                self.assertFiles(tree(typed), installed, "the typed Windows folder")
                self.assertRecordWritten(scratch, "I", TYPED)
            else:
                letter = REFUSALS[shown]
                self.assertRecordWritten(scratch, letter, TYPED if letter == "P" else None)
            self.assertFiles(tree(other), sample_tree(), "the Windows folder %s" % PREFIX)


if __name__ == "__main__":
    unittest.main()
