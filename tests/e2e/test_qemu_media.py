"""TARVSET.EXE on FreeDOS with media that refuse or lose writes, as real hardware gives them:
a write-protected diskette in B: (DOS's write-protect critical error), the diskette taken
out of B: while the program runs (a real "not ready"), and a C: that fills up during the
driver copy (a small FAT16 disk nearly full). Each run goes through its screens whole, with
no word of DOS or a child on them, leaves the files as they must be and says at exit what it
could not do."""

import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import fat_images as fat  # noqa: E402
import qemu_runner as qemu  # noqa: E402
from e2e_paths import DOS_DIR, SAMPLE, SOURCE  # noqa: E402
from catalogue import outcome_lines  # noqa: E402
from file_trees import describe_differences, installed_sample, sample_tree  # noqa: E402

# The note of a run whose record could not be written: two lines, each under 80 columns.
NOTE = ["TARVSET could not note its progress in its own program file (it may be",
        "write-protected): the next start will not resume where this one ended."]
# What DOS, or a command interpreter as a child, would say about a drive.
DOS_WORDS = ("Abort", "Retry", "Fail", "Ignore", "rite protect", "ot ready", "Error", "error")

# Without the driver's signature, so that the start does not take it for an installed one.
OLDER_DRIVER = b"TMOUSE.DRV 0.9, an older mouse driver for Windows\r\n"


def installed_tree():
    """C:\\WINDOWS after an installation with the settings proposed for QEMU's PS/2 mouse."""
    return installed_sample("system_ps2_north_3.ini", (DOS_DIR / "TMOUSE.DRV").read_bytes())


def removed_tree():
    """C:\\WINDOWS after the removal: the sample, its two edited files with an end mark."""
    files = sample_tree()
    for name in ("SYSTEM.INI", "SYSTEM/SETUP.INF"):
        files[name] += b"\x1a"
    return files


def console(rows):
    """The console's rows as one text, the line a long message wraps over joined again."""
    return "".join(row.rstrip().ljust(80) for row in rows)


def note_shown(rows):
    """Whether the console shows the note, each of its lines on a row of its own."""
    shown = [row.rstrip() for row in rows]
    return any(shown[at:at + len(NOTE)] == NOTE for at in range(len(shown)))


class MediaTestCase(unittest.TestCase):
    def assertQuiet(self, rows, what):
        """No word of DOS's about a drive on the rows (the screens the program draws are
        matched at every cell by the waits)."""
        shown = "\n".join(rows)
        for word in DOS_WORDS:
            self.assertNotIn(word, shown, f"{what}:\n{shown}")

    def assertTree(self, actual, expected):
        self.assertEqual(describe_differences(actual, expected), [])

    def install_until_not_copied(self, machine, before_the_copy=lambda: None):
        """From the prompt, the menus' installation into C:\\WINDOWS until the driver cannot
        be copied (screen 15), then back at the prompt, whose rows it answers, quiet.
        before_the_copy runs once the main menu is there."""
        machine.command("B:\\TARVSET")
        machine.wait_menu(1)
        before_the_copy()
        machine.keys("ret")
        machine.wait_field("C:\\WINDOWS")
        machine.keys("ret")
        machine.wait_menu(6)
        machine.keys("ret")
        machine.wait_menu(15)
        machine.keys("ret")
        rows = machine.wait_prompt()
        self.assertQuiet(rows, "the console after the run")
        return rows

    def leave_settings(self, machine, note):
        """Finish on the settings menu; the console then shows the note or not."""
        machine.keys("F")
        rows = machine.wait_prompt()
        self.assertQuiet(rows, "the console after the run")
        self.assertEqual(note_shown(rows), note, console(rows))


class WriteProtectedDiskette(MediaTestCase):
    def test_installations_and_removal_go_through_quietly(self):
        drive_c = qemu.RUNS / "write-protected-c"
        if drive_c.exists():
            shutil.rmtree(drive_c)
        for folder in ("WINDOWS", "WIN2"):
            shutil.copytree(SAMPLE, drive_c / folder)
        with qemu.Machine("write-protected", stay=True, read_only_b=True,
                          drive_c=drive_c) as machine:
            machine.wait_prompt()
            machine.command("B:\\TARVSET")
            machine.install_to_settings()
            self.leave_settings(machine, note=True)
            machine.flush()
            self.assertTree(machine.c_tree(), installed_tree())

            machine.command("B:\\TARVSET C:\\WINDOWS /R > C:\\REMOVE.LOG")
            machine.wait_prompt()
            self.assertEqual(machine.errorlevel(), 0)
            machine.command("B:\\TARVSET C:\\WIN2 /T:PS2 > C:\\INSTALL.LOG")
            machine.wait_prompt()
            self.assertEqual(machine.errorlevel(), 0)
            machine.flush()
            files = machine.c_tree(None)

        removal = files["REMOVE.LOG"].decode("ascii").splitlines()
        self.assertIn("Driver Removed", removal[0])
        self.assertEqual(removal[-2:], NOTE)
        self.assertTree(machine.c_tree("WINDOWS"), removed_tree())
        installation = files["INSTALL.LOG"].decode("ascii").splitlines()
        ending = [*outcome_lines("Done", "C:\\WIN2"),
                  "Mouse settings in SYSTEM.INI: PS/2 Mouse, North, 3 buttons.", *NOTE]
        self.assertEqual(installation[-len(ending):], ending)
        self.assertTree(machine.c_tree("WIN2"), installed_tree())
        # Nothing reached the diskette.
        self.assertEqual(machine.image.read_bytes(), (DOS_DIR / "TARVSET.IMG").read_bytes())


class DisketteTakenOut(MediaTestCase):
    def test_diskette_out_at_the_main_menu_then_at_the_settings_menu(self):
        with qemu.Machine("diskette-out", stay=True) as machine:
            machine.wait_prompt()
            # Out before anything is read from it: the driver cannot be copied.
            rows = self.install_until_not_copied(machine, machine.eject_b)
            self.assertTrue(note_shown(rows), console(rows))
            machine.flush()
            self.assertTree(machine.c_tree(), sample_tree())

            # In again; out once the installation is done, before the settings are left.
            machine.insert_b()
            machine.command("B:\\TARVSET")
            machine.install_to_settings()
            machine.eject_b()
            self.leave_settings(machine, note=True)
            machine.flush()
            self.assertTree(machine.c_tree(), installed_tree())

            # The record written before the diskette went out opens the settings.
            machine.insert_b()
            machine.command("B:\\TARVSET")
            machine.wait_menu(12, 5)
            self.leave_settings(machine, note=False)
            machine.flush()
            self.assertTree(machine.c_tree(), installed_tree())
        self.assertEqual(machine.record(), ("I", "C:\\WINDOWS"))


class FullDisk(MediaTestCase):
    DRIVER_SIZE = 40 * 1024
    ROOM_LEFT = 8 * 1024

    def test_a_copy_that_fills_the_disk_leaves_the_older_driver(self):
        drive_c = qemu.RUNS / "full-disk-c"
        if drive_c.exists():
            shutil.rmtree(drive_c)
        shutil.copytree(SOURCE / "sample", drive_c)
        (drive_c / "WINDOWS" / "SYSTEM" / "TMOUSE.DRV").write_bytes(OLDER_DRIVER)
        machine = qemu.Machine("full-disk", stay=True, drive_c=drive_c, cylinders=5)
        driver = machine.folder / "TMOUSE.DRV"
        driver.write_bytes((DOS_DIR / "TMOUSE.DRV").read_bytes().ljust(self.DRIVER_SIZE, b"\0"))
        fat.image_write(machine.image, driver, "TMOUSE.DRV")
        self.assertLess(fat.fill(machine.c_image, self.ROOM_LEFT), self.DRIVER_SIZE)
        before = fat.fat_tree(machine.c_image, machine.folder / "c-before")

        with machine:
            machine.wait_prompt()
            self.install_until_not_copied(machine)
            machine.flush()
            self.assertTree(machine.c_tree(None), before)
            self.assertEqual(machine.record(), ("P", "C:\\WINDOWS"))

            # Without menus: exit code 5, and again nothing changed. The log goes to COM1,
            # as C: has no room for it.
            machine.command("B:\\TARVSET C:\\WINDOWS > COM1")
            machine.wait_prompt()
            self.assertEqual(machine.errorlevel(), 5)
            machine.flush()
            self.assertTree(machine.c_tree(None), before)
        self.assertIn("Driver Not Copied", machine.serial())


if __name__ == "__main__":
    qemu.require()
    unittest.main()
