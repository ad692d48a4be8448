"""The Linux program in a real terminal: the floppy error report when the screen file is
missing, the terminal given back on every way out, and the refusals before anything is drawn."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_paths import DISKETTE  # noqa: E402
from tmux_terminal import Terminal, TerminalError, tmux_program  # noqa: E402

PROGRAM = str(DISKETTE / "tarvset")

REPORT = [
    (2, "TARVSET - version 1.0"),
    (5, "ERROR REPORT - Your floppy has been corrupted"),
    (6, "               Please use your backup copy"),
    (7, "               Press any key to return to DOS"),
]

MOUSE_MODES = ("mouse_any_flag", "mouse_button_flag", "mouse_standard_flag", "mouse_sgr_flag")


class Diskette:
    """The program alone in a folder of its own (no TARVSET.SCR beside it), and an empty
    folder as the current directory."""

    def __enter__(self):
        if not os.path.isfile(PROGRAM):
            raise AssertionError("%s is not built" % PROGRAM)
        self.root = tempfile.mkdtemp(prefix="tarvset-floppy-")
        self.diskette = os.path.join(self.root, "diskette")
        self.current = os.path.join(self.root, "current")
        os.mkdir(self.diskette)
        os.mkdir(self.current)
        self.program = os.path.join(self.diskette, "tarvset")
        shutil.copy2(PROGRAM, self.program)
        return self

    def __exit__(self, *exception):
        shutil.rmtree(self.root, ignore_errors=True)
        return False


class FloppyReport(unittest.TestCase):
    def setUp(self):
        tmux_program()  # no tmux is a failure, not a skip

    def assert_report(self, terminal):
        for row, text in REPORT:
            terminal.wait_for_text(text, row=row)
        rows = terminal.screen()
        for row, text in REPORT:
            self.assertEqual(rows[row - 1], text, "row %d" % row)

    def assert_terminal_given_back(self, terminal):
        self.assertEqual(terminal.value("#{alternate_on}"), "0", "still on the alternate screen")
        self.assertEqual(terminal.value("#{cursor_flag}"), "1", "cursor left hidden")
        for mode in MOUSE_MODES:
            self.assertEqual(terminal.value("#{%s}" % mode), "0", mode + " left on")

    def test_report_then_any_key_returns_to_dos(self):
        for env, coloured in (({}, True), ({"NO_COLOR": "1"}, False)):
            with self.subTest(env=env), Diskette() as disk, \
                    Terminal([disk.program], env=env, cwd=disk.current) as terminal:
                self.assert_report(terminal)
                self.assertEqual(terminal.value("#{alternate_on}"), "1")
                self.assertEqual(terminal.value("#{mouse_sgr_flag}"), "1")
                self.assertEqual(terminal.value("#{cursor_flag}"), "0")
                # The colour display's text is bright white on blue; the monochrome one has
                # no colour at all.
                shown = terminal.screen_with_attributes()
                colours = re.findall(r"\x1b\[([0-9;]*)m", shown)
                if coloured:
                    self.assertIn("97", colours)
                    self.assertIn("44", colours)
                else:
                    colour_codes = [code for code in colours
                                    if re.search(r"(^|;)(3|4|9|10)[0-7]", code)]
                    self.assertEqual(colour_codes, [])
                terminal.send_text("x")
                self.assertEqual(terminal.wait_for_exit(), 0)
                self.assert_terminal_given_back(terminal)

    def test_terminal_given_back_on_every_way_out(self):
        ways_out = [
            # (how, exit status as the shell reports it)
            ("key", 0),
            ("C-c", 0),  # a key like any other, as DOS reads it without a Ctrl+C check
            ("C-\\", 0),
            ((signal.SIGINT, signal.SIGQUIT), 0),  # ignored: a key ends the run afterwards
            (signal.SIGTERM, 128 + signal.SIGTERM),
            (signal.SIGHUP, 128 + signal.SIGHUP),
        ]
        for how, status in ways_out:
            name = "+".join(getattr(one, "name", str(one)) for one in how) \
                if isinstance(how, tuple) else getattr(how, "name", how)
            with self.subTest(how=name), Diskette() as disk, \
                    Terminal(["sh"], env={"PS1": "prompt$ "}, cwd=disk.current) as terminal:
                terminal.wait_for_text("prompt$")
                # The inner shell outlives a Ctrl+C to tell the program's status; the outer one,
                # the user's, then shows its terminal modes and its prompt.
                terminal.send_text("sh -c 'trap : INT; \"$0\"; echo \"status=$?\"' %s; stty -a\n"
                                   % disk.program)
                self.assert_report(terminal)
                if how == "key":
                    terminal.send_keys("Enter")
                elif how in ("C-c", "C-\\"):
                    terminal.send_keys(how)
                elif isinstance(how, tuple):
                    program = self.program_process(terminal.program_pid())
                    for one in how:
                        os.kill(program, one)
                    time.sleep(0.3)
                    self.assertTrue(os.path.exists("/proc/%d" % program), "the signal ended it")
                    self.assert_report(terminal)
                    terminal.send_keys("Enter")
                else:
                    os.kill(self.program_process(terminal.program_pid()), how)
                terminal.wait_for_text("status=%d" % status)
                rows = terminal.wait_for(
                    lambda rows: sum(row.startswith("prompt$") for row in rows) == 2,
                    "the prompt again")
                modes = " ".join(rows)
                for mode in ("icanon", "echo", "isig", "icrnl", "ixon", "opost"):
                    self.assertRegex(modes, r"(^|\s)%s(\s|$)" % mode, "terminal mode " + mode)
                self.assert_terminal_given_back(terminal)

    @staticmethod
    def program_process(shell):
        """The process of the program under the shell, found through /proc."""
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            pending = [shell]
            while pending:
                pid = pending.pop()
                try:
                    if os.path.basename(os.readlink("/proc/%d/exe" % pid)) == "tarvset":
                        return pid
                    with open("/proc/%d/task/%d/children" % (pid, pid)) as children:
                        pending += [int(child) for child in children.read().split()]
                except OSError:
                    pass
            time.sleep(0.05)
        raise AssertionError("the program is not running under the shell")

    def test_refused_without_a_terminal(self):
        with Diskette() as disk:
            result = subprocess.run([disk.program], stdin=subprocess.DEVNULL, capture_output=True,
                                    cwd=disk.current, timeout=10)
        self.assertEqual(result.returncode, 7)  # cannot run here
        self.assertEqual(result.stdout, b"")
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("terminal", lines[0])

    def test_refused_on_a_terminal_it_cannot_drive(self):
        for term in ("nosuchterminal", "dumb"):
            with self.subTest(term=term), Diskette() as disk, \
                    Terminal([disk.program], env={"TERM": term}, cwd=disk.current) as terminal:
                self.assertEqual(terminal.wait_for_exit(), 7)
                shown = [row for row in terminal.screen() if row]
                self.assertEqual(len(shown), 1, shown)
                self.assertIn(term, shown[0])
                self.assert_terminal_given_back(terminal)

    def test_a_terminal_below_80x25_shows_the_size_it_needs_until_it_is_larger(self):
        # tmux keeps its window's size when the program asks for 80x25.
        for width, height in ((70, 20), (80, 24), (79, 25)):
            with self.subTest(size="%dx%d" % (width, height)), Diskette() as disk, \
                    Terminal([disk.program], cwd=disk.current, width=width,
                             height=height) as terminal:
                rows = terminal.wait_for_text("TARVSET needs 80x25:")
                self.assertTrue(any("The terminal is %dx%d." % (width, height) in row
                                    for row in rows), rows)
                terminal.tmux("resize-window", "-t", "tarvset", "-x", "80", "-y", "25")
                terminal.width, terminal.height = 80, 25
                # Made larger, the run goes on: here, without a screen file, to its report.
                self.assert_report(terminal)
                terminal.send_keys("Enter")
                self.assertEqual(terminal.wait_for_exit(), 0)


if __name__ == "__main__":
    try:
        unittest.main()
    except TerminalError as error:
        print(error, file=sys.stderr)
        sys.exit(1)
