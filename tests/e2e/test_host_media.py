"""The Linux program on media that refuse or lose writes: a power cut right after
"Installation completed" (C: on a loop-mounted ext4 image, copied without a sync, as a crash
leaves the disk), a diskette that is a read-only folder, and a program file that may not be
written.

These need root (mount); CI runs them as root. Where they cannot set up they fail: a skip
would hide that the durability was never tried.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import BUILD, InstallerTestCase, Scratch, golden, tree  # noqa: E402
from tmux_terminal import tmux_program  # noqa: E402
from small_disks import unmount  # noqa: E402

IMAGE_SIZE = 64 * 1024 * 1024


def run(*command):
    result = subprocess.run([str(part) for part in command], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d): %s%s" % (" ".join(map(str, command)),
                             result.returncode, result.stdout, result.stderr))
    return result


def core_opens_for_reading():
    """Whether this build's core opens the files it only reads with DosOpenFileReadOnly."""
    found = ""
    for library in ("libtarvset_winconfig.a", "libtarvset_screen.a", "libtarvset_control.a"):
        found += subprocess.run(["nm", "-u", str(BUILD / library)], capture_output=True,
                                text=True).stdout
    return "DosOpenFileReadOnly" in found


def install(session):
    session.wait_menu(1)
    session.keys("Enter")
    session.wait_field("C:\\WINDOWS")
    session.keys("Enter")
    session.wait_menu(6)
    session.keys("Enter")
    session.wait_menu(9)


def finish(session):
    session.keys("c")
    session.wait_menu(12, 5)
    session.keys("f")
    session.finish()


class PowerCut(InstallerTestCase):
    def setUp(self):
        tmux_program()
        for program in ("mkfs.ext4", "e2fsck", "mount", "umount"):
            if shutil.which(program) is None:
                self.fail("%s is missing (Debian package e2fsprogs / mount)" % program)
        if os.geteuid() != 0:
            self.fail("the power cut needs root to mount C: from an image")

    def test_files_on_the_disk_right_after_installation_completed(self):
        work = Path(tempfile.mkdtemp(prefix="tarvset-cut-"))
        image, snapshot, look = work / "c.img", work / "snapshot.img", work / "look"
        look.mkdir()
        try:
            with open(image, "wb") as handle:
                handle.truncate(IMAGE_SIZE)
            run("mkfs.ext4", "-q", "-F", image)
            with Scratch() as scratch:
                run("mount", "-o", "loop", image, scratch.drive_c)
                try:
                    scratch.windows()
                    os.sync()  # the old files are on the disk before the run
                    with scratch.session() as session:
                        install(session)
                        # The cut: the disk as it is now, nothing more flushed.
                        shutil.copyfile(image, snapshot)
                        live = tree(scratch.drive_c)
                        finish(session)
                finally:
                    # The terminal's shell may still be leaving the folder.
                    unmount(scratch.drive_c)
            checked = subprocess.run(["e2fsck", "-fy", str(snapshot)], capture_output=True, text=True)
            self.assertLess(checked.returncode, 4, "e2fsck: " + checked.stdout + checked.stderr)
            run("mount", "-o", "loop,ro", snapshot, look)
            try:
                after_cut = tree(look)
            finally:
                run("umount", look)
            for name in ("WINDOWS/SYSTEM.INI", "WINDOWS/SYSTEM/SETUP.INF", "WINDOWS/SYSTEM/TMOUSE.DRV"):
                self.assertIn(name, after_cut)
                self.assertEqual(after_cut[name], live[name], "%s after the cut" % name)
            self.assertEqual(after_cut["WINDOWS/SYSTEM/SETUP.INF"], golden("setup.inf"))
            self.assertIn(b"mouse.drv=tmouse.drv", after_cut["WINDOWS/SYSTEM.INI"].lower())
            self.assertTrue(after_cut["WINDOWS/SYSTEM.INI"].endswith(b"\x1a"))
            self.assertNotIn("WINDOWS/SYSTEM.TVB", after_cut)
            self.assertNotIn("WINDOWS/SYSTEM/SETUP.TVB", after_cut)
        finally:
            subprocess.run(["umount", str(look)], capture_output=True)
            shutil.rmtree(work, ignore_errors=True)


class ReadOnlyDiskette(InstallerTestCase):
    def setUp(self):
        tmux_program()

    def installed(self, scratch):
        files = tree(scratch.drive_c)
        self.assertEqual(files["WINDOWS/SYSTEM/SETUP.INF"], golden("setup.inf"))
        self.assertEqual(files["WINDOWS/SYSTEM.INI"], golden("system_ps2_north_3.ini"))
        self.assertEqual(files["WINDOWS/SYSTEM/TMOUSE.DRV"], (scratch.diskette / "TMOUSE.DRV").read_bytes())

    def test_diskette_a_read_only_folder(self):
        if os.geteuid() != 0:
            self.fail("a read-only bind mount needs root")
        if not core_opens_for_reading():
            self.skipTest("this build's core opens the screen file for writing (no DosOpenFileReadOnly)")
        with Scratch() as scratch:
            scratch.windows()
            before = {path.name: path.read_bytes() for path in scratch.diskette.iterdir()}
            run("mount", "--bind", scratch.diskette, scratch.diskette)
            try:
                run("mount", "-o", "remount,bind,ro", scratch.diskette)
                with scratch.session() as session:
                    install(session)
                    finish(session)
            finally:
                run("umount", scratch.diskette)
            self.installed(scratch)
            self.assertEqual({path.name: path.read_bytes() for path in scratch.diskette.iterdir()}, before)

    def test_program_file_that_may_not_be_written(self):
        with Scratch() as scratch:
            scratch.windows()
            os.chmod(scratch.program, 0o555)
            before = scratch.program_bytes()
            with scratch.session() as session:
                install(session)
                finish(session)
            self.installed(scratch)
            self.assertEqual(scratch.program_bytes(), before, "the record is not written")
            self.assertEqual(sorted(path.name for path in scratch.diskette.iterdir()),
                             sorted(["TARVSET.SCR", "TMOUSE.DRV", scratch.program.name]))


if __name__ == "__main__":
    unittest.main()
