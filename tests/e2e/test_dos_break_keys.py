"""TARVSET.EXE in DOSBox: Ctrl+C and Ctrl+Break in the main menu, the entry field and the
settings menu change nothing on the screen, and the installation then goes on with the next
keys to its end.

DOSBox under Xvfb delivers Ctrl+C (2E03h into the BIOS buffer); its Ctrl+Break arrives
neither as INT 1Bh nor as a 0000h key, and DOSBox's 0Bh does not look for Ctrl+C, so what
real DOS does with them (^C written over the screen, INT 23h ending the program) is tried
by the self-test instead, which calls the handlers as DOS calls them.
"""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox_runner as dos  # noqa: E402

BREAK_KEYS = ["ctrl+c", "ctrl+Pause", "ctrl+Break", "ctrl+c", "ctrl+c"]

# Screen, whether the break keys are sent there, then the keys that go on.
RUN = [
    (1, True, ["Return"]),
    (5, True, ["Return"]),
    (6, False, ["Return"]),
    ("Installation completed", False, ["Return"]),
    (12, True, ["F"]),
]


def differences(before, after):
    """Cells that differ, leaving out a cell the blinking caret hides in either picture."""
    found = []
    for row, (a, b) in enumerate(zip(before, after), 1):
        for column, (x, y) in enumerate(zip(a, b), 1):
            if x != y and "\ufffd" not in (x, y):
                found.append((row, column, x, y))
    return found


class DosBreakKeys(unittest.TestCase):
    def test_ctrl_c_and_ctrl_break_change_nothing(self):
        with dos.Run("break-keys", ["c:", "A:\\TARVSET", "if errorlevel 1 echo 1 > C:\\CODE.TXT"],
                     windowed=True) as run:
            for step, send, keys in RUN:
                if isinstance(step, int):
                    before = run.wait_screen(step, label=f"screen{step}")
                else:
                    before = run.wait_text(step, label="progress")
                if send:
                    time.sleep(0.5)
                    before = run.screen()
                    run.keys(*BREAK_KEYS, pause=0.2)
                    time.sleep(1.0)
                    after = run.screen()
                    run.screenshot(f"after-break-{step}")
                    self.assertIsNone(run.dosbox.poll(), "DOSBox ended")
                    self.assertEqual(differences(before, after), [], f"screen {step} changed")
                run.keys(*keys)
            self.assertTrue(run.wait_exit(30), "TARVSET did not return to DOS after Finish")
        # DOSBox's shell creates the file of a redirection whether or not IF runs the command.
        self.assertEqual((run.drive_c / "CODE.TXT").read_bytes().strip(), b"",
                         "TARVSET ended with an error code")
        # The entry field kept the proposed directory: none of the break keys went into it.
        exe = dos.image_read(run.image, "TARVSET.EXE", run.folder / "TARVSET.EXE")
        self.assertEqual(dos.state_record(exe), ("I", "C:\\WINDOWS"))
        system_ini = (run.drive_c / "WINDOWS" / "SYSTEM.INI").read_bytes()
        self.assertIn(b"[Tarvmouse]\r\nTYPE=", system_ini)


if __name__ == "__main__":
    dos.require("Xvfb", "xdotool", "import", "convert", "mcopy")
    unittest.main()
