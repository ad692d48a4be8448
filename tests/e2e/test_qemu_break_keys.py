"""TARVSET.EXE on FreeDOS: Ctrl+C and Ctrl+Break leave no trace at any kind of wait for the
user: the main menu, the entry field, the confirmation and the settings menus, the progress
screen's Continue after the commands, a submenu, and an error report's "Press any key".
Every cell of the text screen (character and colour) and the cursor stay as they were, and
the run goes on with the next keys: the entry field took nothing, so the installation goes
into C:\\WINDOWS as proposed.

FreeDOS writes "^C" at the cursor when a character function finds Ctrl+C waiting or the
BIOS break flag (bit 7 of 40:71h) that Ctrl+Break sets; DOSBox's DOS does neither.
"""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import qemu_runner as qemu  # noqa: E402
from e2e_paths import IMAGE  # noqa: E402
from fat_images import image_delete  # noqa: E402

# A machine under load may take long to boot with QEMU's emulation.
BOOT = 120

BREAK_KEYS = ["ctrl-c", "ctrl-pause", "ctrl-c", "ctrl-pause", "ctrl-pause"]

# The screen and the item its menu highlights (None: the entry field), then the keys that go
# on after the break keys.
RUN = [
    (1, 1, ["ret"]),
    (5, None, ["ret"]),
    (6, 1, ["ret"]),
    (9, 1, ["ret"]),
    (12, 5, ["M"]),
    (13, 1, ["ret"]),
    (12, 1, ["F"]),
]


class QemuBreakKeys(unittest.TestCase):
    def assertUntouched(self, machine, label):
        """Sends the break keys and checks that the screen and the cursor stay."""
        time.sleep(0.3)
        before, cursor = machine.text_memory(), machine.cursor()
        machine.keys(*BREAK_KEYS, pause=0.2)
        time.sleep(1.0)
        after = machine.text_memory()
        machine.snapshot("after-break-" + label, after)
        changed = [(at // 160 + 1, at % 160 // 2 + 1) for at in range(0, len(before), 2)
                   if before[at:at + 2] != after[at:at + 2]]
        self.assertEqual(changed, [], f"cells (row, column) changed at {label}:\n"
                         + machine.describe(machine.screen(after)))
        self.assertEqual(machine.cursor(), cursor, f"the cursor moved at {label}")

    def test_menus_field_and_progress(self):
        commands = ["B:\\TARVSET", "ECHO exit %ERRORLEVEL% > COM1"]
        with qemu.Machine("break-keys", commands) as machine:
            machine.wait_serial("booted", timeout=BOOT)
            for number, item, keys in RUN:
                if item is None:
                    machine.wait_screen(number)
                else:
                    machine.wait_menu(number, item)
                self.assertUntouched(machine, f"screen{number}")
                machine.keys(*keys)
            self.assertTrue(machine.wait_exit(60), "TARVSET did not end:\n" + machine.describe())
        self.assertIn("exit 0", machine.serial_lines())
        self.assertEqual(machine.record(), ("I", "C:\\WINDOWS"))
        self.assertIn(b"[Tarvmouse]\r\n", machine.c_tree()["SYSTEM.INI"])

    def test_error_report(self):
        machine = qemu.Machine("break-keys-report", ["B:\\TARVSET", "ECHO exit %ERRORLEVEL% > COM1"],
                               image=IMAGE)
        image_delete(machine.image, "TARVSET.SCR")
        with machine:
            machine.wait_serial("booted", timeout=BOOT)
            machine.wait_text("Press any key to return to DOS")
            self.assertUntouched(machine, "report")
            machine.keys("ret")
            self.assertTrue(machine.wait_exit(60), "TARVSET did not end:\n" + machine.describe())
        self.assertIn("exit 0", machine.serial_lines())


if __name__ == "__main__":
    qemu.require()
    unittest.main()
