"""The main menu in a real terminal: its colours, the bar moved with the arrow keys, an item
chosen by its hot key typed in lower case."""

import os
import re
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_paths import BUILD, SOURCE  # noqa: E402
from screen_pictures import PICTURES  # noqa: E402
from tmux_terminal import Terminal  # noqa: E402

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells(captured):
    """The screen as rows of (character, foreground, background) from capture-pane -e."""
    rows = []
    fg = bg = None
    for line in captured.split("\n"):
        row = []
        position = 0
        while position < len(line):
            match = SGR.match(line, position)
            if match:
                codes = [int(code) if code else 0 for code in match.group(1).split(";")]
                i = 0
                while i < len(codes):
                    code = codes[i]
                    if code == 0:
                        fg = bg = None
                    elif 30 <= code <= 37 or 90 <= code <= 97:
                        fg = code
                    elif 40 <= code <= 47 or 100 <= code <= 107:
                        bg = code
                    elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                        if code == 38:
                            fg = ("256", codes[i + 2])
                        else:
                            bg = ("256", codes[i + 2])
                        i += 2
                    elif code == 39:
                        fg = None
                    elif code == 49:
                        bg = None
                    i += 1
                position = match.end()
            elif line[position] == "\x1b":
                position = line.find("m", position) + 1 or len(line)
            else:
                row.append((line[position], fg, bg))
                position += 1
        rows.append(row)
    return rows


class MainMenu(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="tarvset-menu-"))
        self.diskette = self.root / "A"
        self.diskette.mkdir()
        for name in ("tarvset", "TARVSET.SCR", "TMOUSE.DRV"):
            shutil.copy2(BUILD / "diskette" / name, self.diskette / name)
        shutil.copytree(SOURCE / "sample" / "WINDOWS", self.root / "C" / "WINDOWS")
        self.items = PICTURES[1].items

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def bar(self, terminal, item):
        column, row, width, _, _ = self.items[item - 1]
        shown = cells(terminal.screen_with_attributes())[row - 1]
        return [shown[c - 1][2] for c in range(column, column + width)]

    def test_colours_bar_and_hot_key(self):
        with Terminal([self.diskette / "tarvset"], env={"DOS_DRIVE_C": self.root / "C"},
                      cwd=self.root / "C") as terminal:
            terminal.wait_for_text("Main Menu")
            screen = cells(terminal.screen_with_attributes())
            normal = screen[4][3]  # the heading's row, inside the frame
            self.assertEqual(normal[2], 44, "blue background")
            self.assertEqual(normal[1], 97, "bright white text")
            first, second = self.items[0], self.items[1]
            for item in (first, second):
                key_cell = screen[item[1] - 1][item[4] - 1]
                self.assertEqual(key_cell[0].upper(), item[3], "the hot key shows its letter")
                self.assertEqual(key_cell[1], 91, "hot key in light red")

            highlight = self.bar(terminal, 1)[0]
            self.assertNotEqual(highlight, 44, "item 1 carries the bar")
            self.assertEqual(set(self.bar(terminal, 2)), {44})

            terminal.send_keys("Down")
            terminal.wait_for(lambda rows: self.bar(terminal, 2)[0] == highlight, "the bar on item 2")
            self.assertEqual(set(self.bar(terminal, 1)), {44})

            terminal.send_keys("Up")
            terminal.wait_for(lambda rows: self.bar(terminal, 1)[0] == highlight, "the bar on item 1")

            terminal.send_text(second[3].lower())  # leave by the hot key: the PS/2 farewell
            terminal.wait_for_text("Setup Ended")
            terminal.send_keys("Enter")
            self.assertEqual(terminal.wait_for_exit(), 0)
        self.assertEqual(Path(self.root / "C" / "WINDOWS" / "SYSTEM.INI").read_bytes(),
                         (SOURCE / "sample" / "WINDOWS" / "SYSTEM.INI").read_bytes())


if __name__ == "__main__":
    unittest.main()
