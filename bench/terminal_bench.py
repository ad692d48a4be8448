#!/usr/bin/env python3
"""The Linux program in a terminal: start-up to the first menu, the bytes it writes to the
terminal for a move of the highlight against a whole screen, and the CPU it uses while a
menu waits for a key. Prints figures only.

    bench/terminal_bench.py [build folder, default build]

The program runs from a scratch copy of the diskette against a scratch copy of
sample/WINDOWS, so neither the built program nor the sample changes.
"""

import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from tmux_terminal import Terminal  # noqa: E402

BANNER_DELAY = 0.5  # the banner's own half second
BANNER_TEXT = b"TARVSET - version 1.0"
MENU_TEXT = b"Main Menu"
DOWN = b"\x1b[B"
UP = b"\x1b[A"
QUIET = 0.3  # no output for this long: the program waits for a key


class PtyProgram:
    """The program on a pseudo-terminal of 80x25 that this script reads byte for byte."""

    def __init__(self, program, environment):
        self.started = time.monotonic()
        self.pid, self.fd = os.forkpty()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execve(program, [program], environment)
        self.output = b""

    def read_until(self, condition, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not condition(self.output):
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("the program did not show what was awaited")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                self.output += os.read(self.fd, 65536)
        return time.monotonic()

    def read_until_quiet(self):
        """Reads until the program has written nothing for QUIET seconds; answers the bytes."""
        start = len(self.output)
        while True:
            ready, _, _ = select.select([self.fd], [], [], QUIET)
            if not ready:
                return len(self.output) - start
            self.output += os.read(self.fd, 65536)

    def send(self, data):
        os.write(self.fd, data)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def scratch(build):
    """A copy of the diskette and of the sample Windows folder; the program's environment."""
    folder = tempfile.mkdtemp(prefix="tarvset-bench-")
    shutil.copytree(os.path.join(build, "diskette"), os.path.join(folder, "A"))
    shutil.copytree(os.path.join(SOURCE, "sample", "WINDOWS"), os.path.join(folder, "C", "WINDOWS"))
    environment = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": folder,
        "LANG": "C.UTF-8",
        "TERM": "xterm-256color",
        "DOS_DRIVE_C": os.path.join(folder, "C"),
    }
    return folder, os.path.join(folder, "A", "tarvset"), environment


def startup(program, environment, runs=7):
    """Seconds from the start to the banner, and from the start to the first menu less the
    banner's half second, for each run."""
    banners, menus = [], []
    for _ in range(runs):
        run = PtyProgram(program, environment)
        try:
            banner = run.read_until(lambda output: BANNER_TEXT in output)
            menu = run.read_until(lambda output: MENU_TEXT in output)
            banners.append(banner - run.started)
            menus.append(menu - run.started - BANNER_DELAY)
        finally:
            run.close()
    return banners, menus


def terminal_bytes(program, environment):
    run = PtyProgram(program, environment)
    try:
        run.read_until(lambda output: MENU_TEXT in output)
        run.read_until_quiet()
        first = len(run.output)
        run.send(DOWN)
        down = run.read_until_quiet()
        run.send(UP)
        up = run.read_until_quiet()
        run.send(b"\r")  # item 1: the directory entry, a whole new screen
        whole = run.read_until_quiet()
        return first, down, up, whole
    finally:
        run.close()


def cpu_while_waiting(program, environment, seconds=10.0):
    ticks = os.sysconf("SC_CLK_TCK")
    with Terminal([program], env=environment, cwd=environment["HOME"]) as terminal:
        terminal.wait_for_text("Main Menu")
        time.sleep(1.0)  # the drawing is over
        pid = terminal.program_pid()

        def used():
            with open("/proc/%d/stat" % pid) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])  # utime + stime

        before, start = used(), time.monotonic()
        time.sleep(seconds)
        after, took = used(), time.monotonic() - start
        return (after - before) / ticks / took


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build"))
    folder, program, environment = scratch(build)
    try:
        banners, menus = startup(program, environment)
        print("start-up: the banner after %.1f ms; the first menu after %.1f ms less the "
              "banner's 500 ms (medians of %d runs; the delay counts the clock's hundredths, "
              "so it may end up to 10 ms early)"
              % (statistics.median(banners) * 1000, statistics.median(menus) * 1000, len(menus)))
        first, down, up, whole = terminal_bytes(program, environment)
        print("bytes to the terminal: the whole first screen (terminal set-up, banner, main "
              "menu) %d; the next screen (the directory entry, drawn over the main menu) %d; "
              "the highlight one item down %d, up %d: %.1f%% of the whole first screen"
              % (first, whole, down, up, 100.0 * max(down, up) / first))
        share = cpu_while_waiting(program, environment)
        print("CPU while the main menu waits 10 s for a key: %.2f%% of one core" % (share * 100))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
