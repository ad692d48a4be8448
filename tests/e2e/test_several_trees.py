"""A user with several Windows trees, in a real terminal: every screen that acts on a
directory names it, a second tree is reached through the menus, a directory that fails a
later check never locks the menus, and a Finish that cannot save says why and what the next
start does. C: holds C:\\WINDOWS and C:\\WIN311, both copies of sample/WINDOWS."""

import os
import subprocess
import sys
import unittest
from contextlib import contextmanager
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from file_trees import installed_sample  # noqa: E402
from installer_session import (InstallerTestCase, Scratch, golden,  # noqa: E402
                               tree)
from tmux_terminal import tmux_program  # noqa: E402

SECOND = "C:\\WIN311"


def in_folder(folder, files):
    return {folder + "/" + name: data for name, data in files.items()}


def installed(scratch, system_ini):
    """A sample tree after an installation with the settings system_ini holds."""
    return installed_sample(system_ini, (scratch.diskette / "TMOUSE.DRV").read_bytes())


def retype(run, shown, directory):
    """In the entry field, which shows shown: the directory typed in its place, and Enter."""
    run.wait_field(shown)
    run.keys("End", *["BSpace"] * len(shown))
    run.wait_field("")
    run.text(directory)
    run.wait_field(directory)
    run.keys("Enter")


def install_to_settings(run, directory):
    """From the main menu through an installation into directory, up to its settings menu;
    answers the rows of each screen on the way, by number."""
    shown = {}
    run.wait_menu(1)
    run.keys("Enter")
    retype(run, "C:\\WINDOWS", directory)
    shown[6] = run.wait_menu(6)
    run.keys("Enter")
    shown[9] = run.wait_menu(9)
    run.keys("Enter")
    shown[12] = run.wait_menu(12, 5)
    return shown


def com2_west_2(run):
    """In the settings menu: Serial on COM2, West, 2 buttons."""
    run.keys("m")
    run.wait_menu(13)
    run.keys("2")
    run.wait_menu(12, 1)
    run.keys("o")
    run.wait_menu(14)
    run.keys("w")
    run.wait_menu(12, 2)
    run.keys("b")
    run.wait_menu(17)
    run.keys("2")
    run.wait_menu(12, 3)


@contextmanager
def read_only_mount(path):
    """path bound read-only onto itself (root writes through mode bits, not through this)."""
    bind = subprocess.run(["mount", "--bind", str(path), str(path)], capture_output=True)
    if bind.returncode != 0:
        raise unittest.SkipTest("no bind mount here: %s" % bind.stderr.decode().strip())
    try:
        subprocess.run(["mount", "-o", "remount,bind,ro", str(path), str(path)], check=True)
        yield
    finally:
        subprocess.run(["umount", str(path)], check=True)


class SeveralTrees(InstallerTestCase):
    def setUp(self):
        tmux_program()

    def test_each_screen_of_an_installation_and_its_removal_names_the_directory(self):
        with Scratch() as scratch:
            scratch.windows()
            scratch.windows("WIN311")
            untouched = tree(scratch.drive_c / "WINDOWS")
            with scratch.session() as run:
                shown = install_to_settings(run, SECOND)
                for number, rows in shown.items():
                    self.assertEqual(run.directory(rows, number), SECOND, "screen %d" % number)
                run.keys("r")
                rows = run.wait_menu(21)
                self.assertEqual(run.directory(rows, 21), SECOND)
                run.keys("r")
                rows = run.wait_menu(22)
                self.assertEqual(run.directory(rows, 22), SECOND)
                run.keys("Enter")
                run.finish()
            self.assertFiles(tree(scratch.drive_c / "WINDOWS"), untouched, "C:\\WINDOWS")

    def test_each_failure_screen_names_the_directory(self):
        def read_only(scratch, windows):
            os.chmod(windows / "SYSTEM.INI", 0o444)

        def no_system_ini(scratch, windows):
            (windows / "SYSTEM.INI").unlink()

        def no_setup_inf(scratch, windows):
            (windows / "SYSTEM" / "SETUP.INF").unlink()

        def no_driver(scratch, windows):
            (scratch.diskette / "TMOUSE.DRV").unlink()

        def no_boot_description(scratch, windows):
            ini = (windows / "SYSTEM.INI").read_bytes()
            start = ini.index(b"[boot.description]")
            (windows / "SYSTEM.INI").write_bytes(ini[:start] + ini[ini.index(b"[386Enh]"):])

        # how the second tree is spoiled, whether the confirmation comes first, the screen
        cases = [(read_only, False, 10), (no_system_ini, False, 11), (no_setup_inf, False, 8),
                 (no_driver, True, 15), (no_boot_description, True, 20)]
        for spoil, confirmed, screen in cases:
            with self.subTest(spoil.__name__), Scratch() as scratch:
                scratch.windows()
                spoil(scratch, scratch.windows("WIN311"))
                with scratch.session() as run:
                    run.wait_menu(1)
                    run.keys("Enter")
                    retype(run, "C:\\WINDOWS", SECOND)
                    if confirmed:
                        run.wait_menu(6)
                        run.keys("Enter")
                    rows = run.wait_menu(screen)
                    self.assertEqual(run.directory(rows, screen), SECOND)
                    run.keys("Enter")
                    run.finish()

    def test_the_removals_failures_name_the_directory(self):
        # A driver installed by hand keeps no values to put back; a read-only SYSTEM.INI
        # stops the removal. Either way the screen says in which directory.
        def by_hand(scratch):
            return scratch.installed_by_hand()

        def read_only(scratch):
            windows = scratch.installed_by_hand()
            (windows / "SYSTEM" / "TMOUSE.SAV").write_bytes(golden("tmouse.sav"))
            os.chmod(windows / "SYSTEM.INI", 0o444)
            return windows

        for prepare, screen in [(by_hand, 23), (read_only, 24)]:
            with self.subTest(screen=screen), Scratch() as scratch:
                windows = prepare(scratch)
                before = tree(windows)
                with scratch.session() as run:
                    run.wait_menu(12, 5)
                    run.keys("r")
                    run.wait_menu(21)
                    run.keys("r")
                    rows = run.wait_menu(screen)
                    self.assertEqual(run.directory(rows, screen), "C:\\WINDOWS")
                    run.keys("Enter")
                    run.finish()
                self.assertFiles(tree(windows), before)

    def test_a_second_tree_through_the_menus(self):
        with Scratch() as scratch:
            scratch.windows()
            scratch.windows("WIN311")
            with scratch.session() as run:
                install_to_settings(run, "C:\\WINDOWS")
                run.keys("f")
                run.finish()
            self.assertRecordWritten(scratch, "I", "C:\\WINDOWS")

            # The next start opens the settings of C:\WINDOWS; from there to C:\WIN311.
            with scratch.session() as run:
                rows = run.wait_menu(12, 5)
                self.assertEqual(run.directory(rows, 12), "C:\\WINDOWS")
                run.keys("a")
                retype(run, "C:\\WINDOWS", SECOND)
                rows = run.wait_menu(6)
                self.assertEqual(run.directory(rows, 6), SECOND)
                run.keys("Enter")
                run.wait_menu(9)
                run.keys("Enter")
                rows = run.wait_menu(12, 5)
                self.assertEqual(run.directory(rows, 12), SECOND)
                com2_west_2(run)
                run.keys("f")
                run.finish()
            self.assertRecordWritten(scratch, "I", SECOND)
            expected = in_folder("WINDOWS", installed(scratch, "system_ps2_north_3.ini"))
            expected.update(in_folder("WIN311", installed(scratch, "system_com2_west_2.ini")))
            self.assertFiles(tree(scratch.drive_c), expected)

            with scratch.session() as run:
                rows = run.wait_menu(12, 5)
                self.assertEqual(run.directory(rows, 12), SECOND)
                self.assertEqual(run.values(rows, 12), ["Serial on COM2", "West", "2"])
                run.keys("f")
                run.finish()

    def test_a_pending_run_offers_another_directory(self):
        with Scratch() as scratch:
            (scratch.windows() / "SYSTEM.INI").unlink()
            scratch.windows("WIN311")
            with scratch.session() as run:
                run.wait_menu(1)
                run.keys("Enter")
                run.wait_field("C:\\WINDOWS")
                run.keys("Enter")
                run.wait_menu(11)
                run.keys("Enter")
                run.finish()
            self.assertRecordWritten(scratch, "P", "C:\\WINDOWS")

            # The start resumes at the failure, which offers the way out.
            with scratch.session() as run:
                rows = run.wait_menu(11)
                self.assertEqual(run.directory(rows, 11), "C:\\WINDOWS")
                run.keys("a")
                retype(run, "C:\\WINDOWS", SECOND)
                run.wait_menu(6)
                run.keys("x")  # declined: the record resumes in the new directory
                run.finish()
            self.assertRecordWritten(scratch, "P", SECOND)

            # So does a resumed confirmation; Escape in the field leads to the main menu.
            with scratch.session() as run:
                rows = run.wait_menu(6)
                self.assertEqual(run.directory(rows, 6), SECOND)
                run.keys("a")
                run.wait_field(SECOND)
                run.keys("Escape")
                run.wait_menu(1)
                run.keys("Enter")
                retype(run, "C:\\WINDOWS", SECOND)
                run.wait_menu(6)
                run.keys("Enter")
                run.wait_menu(9)
                run.keys("Enter")
                run.wait_menu(12, 5)
                run.keys("f")
                run.finish()
            self.assertRecordWritten(scratch, "I", SECOND)
            self.assertFiles(tree(scratch.drive_c / "WIN311"),
                             installed(scratch, "system_ps2_north_3.ini"))

    def test_finish_that_cannot_save_says_why_and_what_the_next_start_does(self):
        @contextmanager
        def on_a_read_only_mount(windows):
            with read_only_mount(windows / "SYSTEM.INI"):
                yield

        @contextmanager
        def marked(windows):
            os.chmod(windows / "SYSTEM.INI", 0o444)
            try:
                yield
            finally:
                os.chmod(windows / "SYSTEM.INI", 0o644)

        # SYSTEM.INI with the read-only attribute, or on a read-only mount as a
        # write-protected disk has it: each screen names its cause.
        for spoiled, screen, words in [(marked, 26, "is marked read-only"),
                                       (on_a_read_only_mount, 27, "write-protected")]:
            with self.subTest(screen=screen), Scratch() as scratch:
                windows = scratch.installed_by_hand()
                ini = (windows / "SYSTEM.INI").read_bytes()
                with spoiled(windows):
                    with scratch.session() as run:
                        rows = run.wait_menu(12, 5)
                        run.keys("d")  # the detected defaults, which cannot be saved
                        run.wait_menu(12, 4)
                        run.keys("f")
                        rows = run.wait_menu(screen)
                        self.assertEqual(run.directory(rows, screen), "C:\\WINDOWS")
                        self.assertTrue(any(words in row for row in rows), rows)
                        run.keys("Enter")
                        run.finish()
                    self.assertEqual((windows / "SYSTEM.INI").read_bytes(), ini)
                self.assertRecordWritten(scratch, "I", "C:\\WINDOWS")
                # As the screen says: the settings menu, with the values SYSTEM.INI holds.
                with scratch.session() as run:
                    rows = run.wait_menu(12, 5)
                    self.assertEqual(run.values(rows, 12), ["Serial on COM2", "West", "2"])
                    run.keys("f")
                    run.finish()


if __name__ == "__main__":
    unittest.main()
