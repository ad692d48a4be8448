"""TARVSET.EXE through its menus on FreeDOS, by keys: a whole installation from the main
menu to Finish, each screen matched with the screen file's text at every cell but those the
program writes, which must hold what it writes there, and each menu in the program's colours; the progress screen with its four
step lines and "Installation completed" in place after the commands FreeCOM ran for the
copies and renames. The Windows folder ends as the golden files say and the record in
B:\\TARVSET.EXE says installed.

The same installation runs again with a screen file twice the size of the build's (the same
screens in longer texts, as a translation makes them), which the program's memory must take.
"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import qemu_runner as qemu  # noqa: E402
from e2e_paths import DOS_DIR, IMAGE, golden  # noqa: E402
from file_trees import describe_differences, installed_sample  # noqa: E402
from long_screens import diskette_with, longer_screen_file  # noqa: E402

# A machine under load may take long to boot with QEMU's emulation.
BOOT = 120

FIELD = ("C:\\WINDOWS" + "." * 64)[:64]
PROGRESS = ["Copying files.................Done", "Updating SETUP.INF............Done",
            "Updating SYSTEM.INI file......Done", "Creating [TARVMOUSE] keyword..Done",
            "Installation completed"]

# The screen, the item its menu highlights (or what the program writes on it), the keys.
INSTALLATION = [
    (1, 1, ["ret"]),
    (5, [FIELD], ["ret"]),
    (6, 1, ["ret"]),
    (9, PROGRESS, ["ret"]),
    (12, 5, ["M"]), (13, 1, ["2"]),   # serial on COM2
    (12, 1, ["O"]), (14, 1, ["W"]),   # west
    (12, 2, ["B"]), (17, 1, ["2"]),   # two buttons
    (12, 3, ["F"]),
]


class QemuMenus(unittest.TestCase):
    def install(self, name, image=IMAGE, screen_file=None, before=(), files=None):
        commands = [*before, "B:\\TARVSET", "ECHO exit %ERRORLEVEL% > COM1"]
        with qemu.Machine(name, commands, image=image, screen_file=screen_file,
                          files=files) as machine:
            machine.wait_serial("booted", timeout=BOOT)
            for number, shown, keys in INSTALLATION:
                picture = machine.pictures[number]
                if isinstance(shown, int):
                    machine.wait_menu(number, shown, label=f"menu{number}")
                    self.assertEqual(machine.colours_off(number, shown, machine.attributes()), [],
                                     f"colours of screen {number}")
                else:
                    machine.wait_for(lambda rows, _, p=picture, s=shown:
                                     p.matches(rows) and p.written_texts(rows) == s,
                                     f"screen {number} showing {shown}", label=f"screen{number}")
                    if number == 9:
                        machine.wait_menu(number, 1, label="progress-done")
                        self.assertEqual(machine.colours_off(9, 1, machine.attributes()), [],
                                         "colours of the progress screen")
                machine.keys(*keys)
            self.assertTrue(machine.wait_exit(60), "TARVSET did not end:\n" + machine.describe())
        self.assertIn("exit 0", machine.serial_lines())
        self.assertEqual(describe_differences(machine.c_tree("WINDOWS"),
                                              installed_sample("system_com2_west_2.ini", machine.b_file("TMOUSE.DRV"))), [])
        self.assertEqual(machine.record(), ("I", "C:\\WINDOWS"))

    def test_installation_by_keys_shows_every_screen_whole(self):
        self.install("menus")

    def test_an_interpreter_that_writes_more_leaves_no_trace(self):
        # Each command's interpreter writes lines enough to pass the bottom row from where
        # the screens leave the cursor; every screen must still be whole at every cell.
        commands, files = qemu.noisy_interpreter()
        self.install("menus-noisy", before=commands, files=files)

    def test_a_screen_file_twice_the_size_fits(self):
        data = longer_screen_file((DOS_DIR / "TARVSET.SCR").read_bytes(), 2)
        self.assertGreaterEqual(len(data), 2 * (DOS_DIR / "TARVSET.SCR").stat().st_size)
        folder = qemu.RUNS / "menus-long-screens-diskette"
        self.install("menus-long-screens", diskette_with(data, IMAGE, folder),
                     folder / "TARVSET.SCR")


if __name__ == "__main__":
    qemu.require()
    unittest.main()
