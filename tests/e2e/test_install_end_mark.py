"""Lines behind an end mark 1Ah in SYSTEM.INI: an installation carries them over byte for
byte, behind the mark, and so does the settings run of a later start after a tool appended
more lines to the installed file (whose last byte is the mark). Nothing in front of the mark
is edited differently for them, so the files are the golden ones with the lines behind."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import InstallerTestCase, Scratch, golden  # noqa: E402
from tmux_terminal import tmux_program  # noqa: E402

BEHIND = b"[386Enh]\r\ndevice=behind.386\r\n"
APPENDED = b"[386Enh]\r\ndevice=appended.386\r\n"


class EndMark(InstallerTestCase):
    def setUp(self):
        tmux_program()

    def test_lines_behind_the_end_mark_stay(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            system_ini = windows / "SYSTEM.INI"
            system_ini.write_bytes(system_ini.read_bytes() + b"\x1a" + BEHIND)
            scratch.set_record("F", None)
            with scratch.session() as run:
                run.install_to_settings()
                run.keys("Enter")
                run.finish()
            installed = golden("system_ps2_north_3.ini") + BEHIND + b"\x1a"
            self.assertEqual(system_ini.read_bytes(), installed)
            self.assertEqual((windows / "SYSTEM" / "SETUP.INF").read_bytes(), golden("setup.inf"))

            # A host-side append puts its lines behind the mark the installation left.
            with open(system_ini, "ab") as out:
                out.write(APPENDED)
            with scratch.session() as run:
                run.wait_menu(12, 5)
                run.keys("Enter")
                run.finish()
            self.assertEqual(system_ini.read_bytes(), installed + APPENDED + b"\x1a")


if __name__ == "__main__":
    unittest.main()
