"""A screen file twice the size of the build's (the same screens in longer texts, as a
translation makes them; long_screens.py) taken by the Linux program in a terminal and by
TARVSET.EXE in DOSBox: a whole installation by keys shows every screen as the build's file
does, and leaves the files the golden files give. (FreeDOS runs it in test_qemu_menus.py.)"""

import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox_runner as dos  # noqa: E402
from e2e_paths import DISKETTE, DOS_DIR, IMAGE, RUNS, golden  # noqa: E402
from file_trees import describe_differences, sample_tree, tree  # noqa: E402
from installer_session import Scratch  # noqa: E402
from long_screens import diskette_with, longer_screen_file  # noqa: E402
from tmux_terminal import tmux_program  # noqa: E402

# The screen to wait for (or a text), the item its menu highlights (None: not a menu), then
# the keys.
INSTALLATION = [
    (1, 1, ["Enter"]), (5, None, ["Enter"]), (6, 1, ["Enter"]),
    ("Installation completed", None, ["Enter"]),
    (12, 5, ["M"]), (13, 1, ["2"]), (12, 1, ["O"]), (14, 1, ["W"]), (12, 2, ["B"]),
    (17, 1, ["2"]), (12, 3, ["F"]),
]
DOSBOX_PROGRAMS = ("dosbox", "Xvfb", "xdotool", "import", "convert", "mcopy")


def longer(path):
    data = longer_screen_file(Path(path).read_bytes(), 2)
    assert len(data) >= 2 * Path(path).stat().st_size
    return data


def installed_tree(driver):
    files = sample_tree()
    files.update({"SYSTEM.INI": golden("system_com2_west_2.ini"),
                  "SYSTEM/SETUP.INF": golden("setup.inf"), "SYSTEM/TMOUSE.DRV": driver,
                  "SYSTEM/TMOUSE.SAV": golden("tmouse.sav")})
    return files


class LongScreenFile(unittest.TestCase):
    def test_linux_program(self):
        tmux_program()
        with Scratch() as scratch:
            (scratch.diskette / "TARVSET.SCR").write_bytes(longer(DISKETTE / "TARVSET.SCR"))
            windows = scratch.windows()
            with scratch.session() as run:
                for step, item, keys in INSTALLATION:
                    if step == 5:
                        run.wait_field("C:\\WINDOWS")
                    elif item is not None:
                        run.wait_menu(step, item)
                    else:
                        run.terminal.wait_for_text(step)
                    run.keys(*keys)
                run.finish()
            self.assertEqual(describe_differences(tree(windows),
                                                  installed_tree((DISKETTE / "TMOUSE.DRV").read_bytes())), [])
            self.assertEqual(scratch.record(), ("I", "C:\\WINDOWS"))

    @unittest.skipIf(any(shutil.which(p) is None for p in DOSBOX_PROGRAMS) or not IMAGE.exists(),
                     "DOSBox, Xvfb, xdotool, imagemagick or mtools missing, or no diskette image")
    def test_dos_program_in_dosbox(self):
        folder = RUNS / "long-screens-diskette"
        image = diskette_with(longer(DOS_DIR / "TARVSET.SCR"), IMAGE, folder)
        with dos.Run("long-screens", ["c:", "A:\\TARVSET"], windowed=True, image=image) as run:
            for step, _, keys in INSTALLATION:
                if isinstance(step, int):
                    run.wait_screen(step, label=f"screen{step}")
                else:
                    run.wait_text(step, label="progress")
                run.keys(*["Return" if key == "Enter" else key for key in keys])
            self.assertTrue(run.wait_exit(30), "TARVSET did not return to DOS")
        self.assertEqual(describe_differences(dos.tree(run.drive_c / "WINDOWS"),
                                              installed_tree((DOS_DIR / "TMOUSE.DRV").read_bytes())), [])


if __name__ == "__main__":
    if not (DISKETTE / "tarvset").exists():
        dos.skip("the Linux program build/diskette/tarvset was not built")
    unittest.main()
