"""Signals as users send them, in a real terminal: Ctrl-C and Ctrl-\\ are keys that DOS's
key reads ignore, and kill -INT or -QUIT changes nothing either; SIGTERM and SIGHUP (the
terminal closed) end the run through its exit steps, so the settings the user left the menu
with are saved and the record says where the run stands. Nothing dumps core, and no stop
leaves SYSTEM.INI without whole settings."""

import os
import signal
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import InstallerTestCase, Scratch, golden, sample_tree  # noqa: E402
from tmux_terminal import tmux_program  # noqa: E402

COM2_WEST_2 = b"[Tarvmouse]\r\nTYPE=2\r\nPORT=2\r\nBUTTONS=2\r\nORIENTATION=4\r\n\x1a"
BUS_WEST_2 = b"[Tarvmouse]\r\nTYPE=1\r\nPORT=1\r\nBUTTONS=2\r\nORIENTATION=4\r\n\x1a"


def section(windows):
    ini = (windows / "SYSTEM.INI").read_bytes()
    return ini[ini.index(b"[Tarvmouse]"):]


class Signals(InstallerTestCase):
    def setUp(self):
        tmux_program()

    def test_interrupt_and_quit_change_nothing(self):
        with Scratch() as scratch:
            windows = scratch.installed_by_hand()
            with scratch.session() as run:
                run.wait_menu(12, 5)
                run.keys("C-c")
                run.keys("C-\\")
                pid = run.terminal.program_pid()
                os.kill(pid, signal.SIGINT)
                os.kill(pid, signal.SIGQUIT)
                time.sleep(0.5)
                self.assertIsNone(run.terminal.exit_status(), "the program ended")
                run.wait_menu(12, 5)
                self.assertEqual(section(windows), COM2_WEST_2)
                run.keys("Enter")
                self.assertEqual(run.terminal.wait_for_exit(), 0)
            self.assertEqual(section(windows), COM2_WEST_2)
            self.assertEqual(list(scratch.root.rglob("core*")), [])

    def test_term_and_hangup_end_through_the_exit_steps(self):
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name), Scratch() as scratch:
                windows = scratch.installed_by_hand()
                with scratch.session() as run:
                    run.wait_menu(12, 5)
                    run.keys("m")
                    run.wait_menu(13)
                    run.keys("b")  # a bus mouse, not saved yet
                    run.wait_menu(12, 1)
                    self.assertEqual(section(windows), COM2_WEST_2)
                    os.kill(run.terminal.program_pid(), number)
                    self.assertEqual(run.terminal.wait_for_exit(), 128 + number)
                self.assertEqual(section(windows), BUS_WEST_2)
                self.assertEqual(scratch.record(), ("I", "C:\\WINDOWS"))
                self.assertFalse((windows / "SYSTEM.TVB").exists())

    def test_term_in_the_middle_of_an_installation(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            with scratch.session() as run:
                run.wait_menu(1)
                run.keys("Enter")
                run.wait_field("C:\\WINDOWS")
                run.keys("Enter")
                run.wait_menu(6)
                os.kill(run.terminal.program_pid(), signal.SIGTERM)
                self.assertEqual(run.terminal.wait_for_exit(), 128 + signal.SIGTERM)
            # Stopped at the confirmation: the next start resumes there, nothing was changed.
            self.assertEqual(scratch.record(), ("P", "C:\\WINDOWS"))
            self.assertEqual((windows / "SYSTEM.INI").read_bytes(),
                             sample_tree()["SYSTEM.INI"])
            with scratch.session() as run:
                run.wait_menu(6)
                run.keys("Enter")
                run.wait_menu(9)
                os.kill(run.terminal.program_pid(), signal.SIGHUP)
                self.assertEqual(run.terminal.wait_for_exit(), 128 + signal.SIGHUP)
            self.assertEqual(scratch.record(), ("I", "C:\\WINDOWS"))
            self.assertIn(b"[Tarvmouse]\r\nTYPE=", (windows / "SYSTEM.INI").read_bytes())


if __name__ == "__main__":
    unittest.main()
