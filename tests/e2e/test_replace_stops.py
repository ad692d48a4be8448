"""The Linux program never leaves SYSTEM.INI or SETUP.INF missing while it replaces them: an
installation and a removal through the command line killed at each rename and delete they
make (strace's signal injection, which changes nothing in the program), then started again;
the disk copied without a sync, as a power cut leaves it, right after each rename, delete
and sync of those runs (C: a loop-mounted ext4); and SYSTEM.INI a link inside the drive to
a file on another file system (a tmpfs mounted inside the drive's folder).

These need root (mount) and strace; CI runs them as root. Where they cannot set up they
fail: a skip would hide that the replacement was never tried.
"""

import collections
import contextlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import (SAMPLE, InstallerTestCase, Scratch, golden,  # noqa: E402
                               sample_tree, tree)
from small_disks import unmount  # noqa: E402
from tmux_terminal import tmux_program  # noqa: E402

INSTALL = ("C:\\WINDOWS", "/T:PS2", "/B:3", "/O:N")
REMOVE = ("C:\\WINDOWS", "/R")
RENAMES_AND_DELETES = ("rename", "renameat", "renameat2", "unlink", "unlinkat")
IMAGE_SIZE = 32 * 1024 * 1024

OLD_INI = (SAMPLE / "SYSTEM.INI").read_bytes()
OLD_INF = (SAMPLE / "SYSTEM" / "SETUP.INF").read_bytes()
NEW_INI = golden("system_ps2_north_3.ini")
NEW_INF = golden("setup.inf")
# SYSTEM.INI between the boot entries' commit and the settings section's.
BOOT_INI = NEW_INI[:NEW_INI.index(b"[Tarvmouse]") - 2] + b"\x1a"
# Every version each file may have during an installation, a removal, and both.
INSTALL_VERSIONS = {"WINDOWS/SYSTEM.INI": {OLD_INI, BOOT_INI, NEW_INI},
                    "WINDOWS/SYSTEM/SETUP.INF": {OLD_INF, NEW_INF}}
REMOVE_VERSIONS = {"WINDOWS/SYSTEM.INI": {NEW_INI, OLD_INI + b"\x1a"},
                   "WINDOWS/SYSTEM/SETUP.INF": {NEW_INF, OLD_INF + b"\x1a"}}


def need(*programs):
    for program in programs:
        if shutil.which(program) is None:
            raise AssertionError("%s is missing (Debian packages strace, e2fsprogs, mount)" % program)
    if os.geteuid() != 0:
        raise AssertionError("these tests need root (mount, and strace on any process)")


def check(*command):
    result = subprocess.run([str(part) for part in command], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d): %s%s" % (" ".join(map(str, command)),
                             result.returncode, result.stdout, result.stderr))
    return result


def program_command(scratch, arguments, calls, inject=None, output="/dev/null"):
    """The program under strace, tracing calls; inject is (call, signal, n)."""
    command = ["strace", "-f", "-qq", "-o", str(output), "-e", "signal=none",
               "-e", "trace=" + ",".join(calls)]
    if inject is not None:
        call, sig, n = inject
        command += ["-e", "inject=%s:signal=%s:when=%d" % (call, sig, n)]
    return command + [str(scratch.program), *arguments]


def environment():
    return {k: v for k, v in os.environ.items() if k != "TERM"}


def counted_calls(scratch, arguments, calls):
    """How many times a faultless run makes each of the calls; the run's files are then
    those it leaves."""
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as trace:
        result = subprocess.run(program_command(scratch, arguments, calls, output=trace.name),
                                cwd=scratch.drive_c, stdin=subprocess.DEVNULL,
                                capture_output=True, env=environment(), timeout=60)
        if result.returncode != 0:
            raise AssertionError("the faultless run failed: %r" % result.stdout)
        counts = collections.Counter()
        for line in open(trace.name):
            found = re.match(r"\d+\s+(\w+)\(", line)
            if found:
                counts[found.group(1)] += 1
    return counts


def whole(files, versions):
    """Why the two files are not both there in a version the run may leave, or ""."""
    for name, known in versions.items():
        if name not in files:
            return name + " is missing"
        if files[name] not in known:
            return "%s is none of the versions a run leaves: %r" % (name, files[name][-60:])
    return ""


class KillAtEveryRenameAndDelete(InstallerTestCase):
    def setUp(self):
        need("strace")

    def run_program(self, scratch, arguments):
        return subprocess.run([str(scratch.program), *arguments], cwd=scratch.drive_c,
                              stdin=subprocess.DEVNULL, capture_output=True, env=environment(),
                              timeout=60)

    def sweep(self, prepare, arguments, versions, after_next):
        """Kills a run at each of its renames and deletes in turn; then the files must be
        whole, and the next run must finish what was asked (after_next checks it)."""
        with Scratch() as scratch:
            prepare(scratch)
            counts = counted_calls(scratch, arguments, RENAMES_AND_DELETES)
        self.assertGreater(sum(counts.values()), 3, counts)
        for call, count in counts.items():
            for n in range(1, count + 1):
                where = "killed at %s number %d" % (call, n)
                with self.subTest(where), Scratch() as scratch:
                    prepare(scratch)
                    killed = subprocess.run(program_command(scratch, arguments, (call,),
                                                            inject=(call, "KILL", n)),
                                            cwd=scratch.drive_c, stdin=subprocess.DEVNULL,
                                            capture_output=True, env=environment(), timeout=60)
                    self.assertEqual(killed.returncode, -signal.SIGKILL, where)
                    self.assertEqual(whole(tree(scratch.drive_c), versions), "", where)
                    after_next(scratch, self.run_program(scratch, arguments), where)

    def test_installation(self):
        with Scratch() as scratch:
            scratch.windows()
            self.assertEqual(self.run_program(scratch, INSTALL).returncode, 0)
            installed = tree(scratch.drive_c)

        def next_start(scratch, result, where):
            self.assertEqual(result.returncode, 0, "%s: %s" % (where, result.stdout))
            files = tree(scratch.drive_c)
            # Installed over the copy a killed run made, the driver keeps that copy.
            old = "WINDOWS/SYSTEM/TMOUSE.OLD"
            if files.get(old) == files.get("WINDOWS/SYSTEM/TMOUSE.DRV"):
                files.pop(old, None)
            self.assertFiles(files, installed, "the files after the next start")

        self.sweep(lambda scratch: scratch.windows(), INSTALL, INSTALL_VERSIONS, next_start)

    def test_removal(self):
        def installed(scratch):
            scratch.windows()
            self.assertEqual(self.run_program(scratch, INSTALL).returncode, 0)

        removed = {"WINDOWS/" + name: data + b"\x1a" if name in ("SYSTEM.INI", "SYSTEM/SETUP.INF")
                   else data for name, data in sample_tree().items()}

        def next_start(scratch, result, where):
            # A run killed once its work was done may leave nothing more to remove.
            self.assertIn(result.returncode, (0, 8), "%s: %s" % (where, result.stdout))
            self.assertFiles(tree(scratch.drive_c), removed, "the files after the next removal")

        self.sweep(installed, REMOVE, REMOVE_VERSIONS, next_start)


class PowerCutInsideTheReplacement(InstallerTestCase):
    """C: is a loop-mounted ext4. A run is stopped (SIGSTOP by strace) right after each of
    its renames, deletes and syncs; the image is copied then, with nothing more flushed, and
    the copy, repaired as a boot repairs it, must hold both files whole."""

    CALLS = ("renameat", "renameat2", "unlinkat", "fsync")

    def setUp(self):
        need("strace", "mkfs.ext4", "e2fsck", "mount", "umount")
        self.work = Path(tempfile.mkdtemp(prefix="tarvset-replace-cut-"))
        self.image = self.work / "c.img"
        self.snapshot = self.work / "snapshot.img"
        self.look = self.work / "look"
        self.look.mkdir()
        with open(self.image, "wb") as handle:
            handle.truncate(IMAGE_SIZE)
        check("mkfs.ext4", "-q", "-F", self.image)

    def tearDown(self):
        subprocess.run(["umount", str(self.look)], capture_output=True)
        shutil.rmtree(self.work, ignore_errors=True)

    def stopped_at(self, scratch, arguments, call, n):
        """Runs the program up to just after its n-th call, copies the image there, and ends
        the run; answers the files on the copy."""
        trace = self.work / "trace.txt"
        trace.unlink(missing_ok=True)
        process = subprocess.Popen(
            program_command(scratch, arguments, (call,), inject=(call, "STOP", n), output=trace),
            cwd=scratch.drive_c, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, env=environment())
        try:
            pid = self.wait_stopped(process, trace, call, n)
            shutil.copyfile(self.image, self.snapshot)
            os.kill(pid, signal.SIGKILL)
        finally:
            if process.poll() is None:
                process.kill()
            process.wait(30)
        checked = subprocess.run(["e2fsck", "-fy", str(self.snapshot)], capture_output=True,
                                 text=True)
        self.assertLess(checked.returncode, 4, "e2fsck: " + checked.stdout + checked.stderr)
        check("mount", "-o", "loop,ro", self.snapshot, self.look)
        try:
            return tree(self.look)
        finally:
            check("umount", self.look)

    def wait_stopped(self, process, trace, call, n):
        """The program's pid once strace has printed its n-th call and it stays stopped."""
        deadline = time.monotonic() + 30
        steady = 0
        while time.monotonic() < deadline and process.poll() is None:
            lines = [line for line in open(trace) if re.match(r"\d+\s+%s\(" % call, line)] \
                if trace.exists() else []
            if len(lines) >= n:
                pid = int(lines[n - 1].split()[0])
                state = Path("/proc/%d/status" % pid).read_text()
                # Stopped for good, not in one of strace's stops at a call.
                steady = steady + 1 if re.search(r"State:\s+t", state) else 0
                if steady >= 10:
                    return pid
            time.sleep(0.02)
        raise AssertionError("the run did not stop after %s number %d" % (call, n))

    def sweep(self, arguments, versions, prepare):
        with Scratch() as scratch:
            check("mount", "-o", "loop", self.image, scratch.drive_c)
            try:
                prepare(scratch)
                counts = counted_calls(scratch, arguments, self.CALLS)
                self.assertGreater(counts["fsync"], 5, counts)
                for call, count in counts.items():
                    for n in range(1, count + 1):
                        where = "power cut after %s number %d" % (call, n)
                        with self.subTest(where):
                            shutil.rmtree(scratch.drive_c / "WINDOWS")
                            prepare(scratch)
                            os.sync()
                            files = self.stopped_at(scratch, arguments, call, n)
                            self.assertEqual(whole(files, versions), "", where)
            finally:
                unmount(scratch.drive_c)

    def test_installation(self):
        self.sweep(INSTALL, INSTALL_VERSIONS, lambda scratch: scratch.windows())

    def test_removal(self):
        def installed(scratch):
            scratch.windows()
            result = subprocess.run([str(scratch.program), *INSTALL], cwd=scratch.drive_c,
                                    stdin=subprocess.DEVNULL, capture_output=True,
                                    env=environment(), timeout=60)
            self.assertEqual(result.returncode, 0)

        self.sweep(REMOVE, REMOVE_VERSIONS, installed)


class LinkToAnotherFileSystem(InstallerTestCase):
    """C:\\WINDOWS\\SYSTEM.INI is a link to C:\\ELSEWHERE\\SYSTEM.INI, and ELSEWHERE is a
    tmpfs: the work file lies on another file system than the file it replaces."""

    def setUp(self):
        need("mount", "umount")

    @contextlib.contextmanager
    def linked(self):
        """A scratch whose SYSTEM.INI is the link; answers it, WINDOWS and ELSEWHERE."""
        with Scratch() as scratch:
            windows = scratch.windows()
            elsewhere = scratch.drive_c / "ELSEWHERE"
            elsewhere.mkdir()
            check("mount", "-t", "tmpfs", "-o", "size=1m", "tarvset-elsewhere", elsewhere)
            try:
                shutil.move(str(windows / "SYSTEM.INI"), str(elsewhere / "SYSTEM.INI"))
                os.symlink("../ELSEWHERE/SYSTEM.INI", windows / "SYSTEM.INI")
                yield scratch, windows, elsewhere
            finally:
                unmount(elsewhere)

    def assertLinkedTo(self, windows, elsewhere, content, what):
        self.assertEqual(os.readlink(windows / "SYSTEM.INI"), "../ELSEWHERE/SYSTEM.INI", what)
        self.assertEqual((elsewhere / "SYSTEM.INI").read_bytes(), content, what)
        self.assertEqual(sorted(path.name for path in elsewhere.iterdir()), ["SYSTEM.INI"],
                         "%s: nothing else in the other file system" % what)
        self.assertNotIn("SYSTEM.TVB", [path.name for path in windows.iterdir()], what)

    def test_command_line_installs_and_removes_through_the_link(self):
        with self.linked() as (scratch, windows, elsewhere):
            def run(*arguments):
                return subprocess.run([str(scratch.program), *arguments], cwd=scratch.drive_c,
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                      env=environment(), timeout=60)

            installed = run(*INSTALL)
            self.assertEqual(installed.returncode, 0, installed.stdout)
            self.assertIn("Installation completed", installed.stdout)
            self.assertLinkedTo(windows, elsewhere, NEW_INI, "installed")
            self.assertEqual((windows / "SYSTEM" / "SETUP.INF").read_bytes(), NEW_INF)
            removed = run(*REMOVE)
            self.assertEqual(removed.returncode, 0, removed.stdout)
            self.assertIn("Driver Removed", removed.stdout)
            self.assertLinkedTo(windows, elsewhere, OLD_INI + b"\x1a", "removed")

    def test_menus_install_through_the_link(self):
        tmux_program()
        with self.linked() as (scratch, windows, elsewhere):
            with scratch.session() as session:
                session.install_to_settings()
                session.keys("Enter")
                session.finish()
            content = (elsewhere / "SYSTEM.INI").read_bytes()
            self.assertIn(b"\r\nmouse.drv=tmouse.drv\r\n", content)
            self.assertIn(b"\r\n[Tarvmouse]\r\n", content)
            self.assertLinkedTo(windows, elsewhere, content, "installed with the menus")


if __name__ == "__main__":
    unittest.main()
