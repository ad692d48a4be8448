"""TARVSET.EXE in DOSBox with the mouse: a quick click (xdotool's press and release at once)
on an item is taken, and the pointer leaves nothing behind when a screen replaces another:
after each screen change every cell shows the new screen's own text, with the pointer moved
across text between the changes.

Both depend on the menus: a quick click is only taken where they count the driver's presses
(function 5), and the pointer leaves nothing behind where they hide it while a screen is
drawn and use the software text cursor. Until the menus do, both are expected to fail; an
unexpected pass fails the run, so the marks go when the menus change.
"""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox_runner as dos  # noqa: E402

# Screen, then where the pointer goes over text before the keys, then the keys.
KEYED_RUN = [
    (1, [(30, 7), (37, 9)], ["Return"]),
    (5, [(10, 8), (17, 10)], ["Return"]),
    (6, [(40, 10), (47, 12)], ["Return"]),
    ("Installation completed", [], ["Return"]),
    (12, [(20, 7), (27, 9)], ["M"]),
    (13, [(50, 9), (57, 11)], ["Down", "Return"]),
    (12, [(60, 5), (67, 7)], ["F"]),
]


class DosMouse(unittest.TestCase):
    def test_pointer_leaves_nothing_behind(self):
        with dos.Run("mouse-pointer", ["c:", "A:\\TARVSET"], windowed=True) as run:
            stale = []
            pointer = (41, 13)  # where the driver's reset puts it: the middle of the screen
            for step, places, keys in KEYED_RUN:
                if isinstance(step, int):
                    run.wait_screen(step, label=f"screen{step}")
                    # What the screen change left, before and after the pointer moves on.
                    for place in [None] + places:
                        if place is not None:
                            run.point_at(*place)
                            pointer = place
                            time.sleep(0.4)
                        off = run.pictures[step].differences(run.screen(), pointer)
                        if off:
                            run.screenshot(f"stale{step}")
                            stale.append((step, place, off))
                else:
                    run.wait_text(step, label="progress")
                run.keys(*keys)
            self.assertTrue(run.wait_exit(30), "TARVSET did not return to DOS")
        self.assertEqual(stale, [], "cells left over from another screen")

    def test_quick_click_on_an_item_is_taken(self):
        # What to wait for, then a click on an item of that screen (or keys), taken only when
        # what follows appears. Screen 17's first item is two buttons; DOSBox's mouse has three.
        steps = [(1, 1), (5, ["Return"]), (6, 1), ("Installation completed", ["Return"]),
                 (12, 3), (17, 1), (12, 5)]
        with dos.Run("mouse-click", ["c:", "A:\\TARVSET"], windowed=True) as run:
            for step, action in steps:
                if isinstance(step, int):
                    run.wait_screen(step, timeout=10, label=f"screen{step}")
                else:
                    run.wait_text(step, label="progress")
                if isinstance(action, int):
                    # The menu may throw away what comes before it is running.
                    time.sleep(0.5)
                    run.click(*run.pictures[step].item_middle(action))
                else:
                    run.keys(*action)
            self.assertTrue(run.wait_exit(30), "TARVSET did not return to DOS after Finish")
        exe = dos.image_read(run.image, "TARVSET.EXE", run.folder / "TARVSET.EXE")
        self.assertEqual(dos.state_record(exe), ("I", "C:\\WINDOWS"))
        self.assertIn(b"BUTTONS=2", (run.drive_c / "WINDOWS" / "SYSTEM.INI").read_bytes())


if __name__ == "__main__":
    dos.require("Xvfb", "xdotool", "import", "convert", "mcopy")
    unittest.main()
