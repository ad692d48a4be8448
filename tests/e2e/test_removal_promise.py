"""The Linux program without menus on real trees: install, then whatever a user does, then
TARVSET C:\\WINDOWS /R. SYSTEM.INI and SETUP.INF hold the lines of before with the user's
changes; the driver files are those of before; a removal that would make [boot] name a
driver that is not there, or that finds a TMOUSE.SAV it cannot believe, changes nothing and
ends with 9; an installation that fails leaves nothing a removal could misread. One case
each of the faults a removal used to have on such trees."""

import os
import resource
import signal
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import Scratch  # noqa: E402

ENTRY = b'tmouse   = tmouse.drv,  "Tarvicor +",' + b" " * 35 + b"x:*vmd,mouse"


def tree(folder):
    return {p.relative_to(folder).as_posix().upper(): p.read_bytes()
            for p in sorted(folder.rglob("*")) if p.is_file()}


def first_boot_driver(ini):
    """The value of the first mouse.drv= line of the first [boot], as Windows reads it."""
    in_boot = False
    for line in ini.replace(b"\x1a", b"").splitlines():
        text = line.strip().lower()
        if text.startswith(b"["):
            if in_boot:
                return None
            in_boot = text.startswith(b"[boot]")
        elif in_boot and b"=" in text and text.split(b"=", 1)[0].strip() == b"mouse.drv":
            return text.split(b"=", 1)[1].strip()
    return None


def windows_starts(windows):
    name = first_boot_driver((windows / "SYSTEM.INI").read_bytes())
    return bool(name) and name.decode("ascii", "replace").upper() in {
        p.name.upper() for p in (windows / "SYSTEM").iterdir()}


def file_size_limit(size):
    """A child's files may grow to size bytes: a disk with that much room for each."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


class RemovalPromise(unittest.TestCase):
    def run_program(self, scratch, *arguments, limit=None):
        environment = {k: v for k, v in os.environ.items() if k != "TERM"}
        result = subprocess.run([str(scratch.program), *arguments], cwd=scratch.drive_c,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=environment, timeout=60,
                                preexec_fn=limit)
        return result.returncode, result.stdout.decode("ascii", "replace")

    def install(self, scratch, code=0):
        got, output = self.run_program(scratch, "C:\\WINDOWS")
        self.assertEqual(got, code, output)
        return output

    def remove(self, scratch, code=0):
        got, output = self.run_program(scratch, "C:\\WINDOWS", "/R")
        self.assertEqual(got, code, output)
        return output

    def edit(self, path, old, new):
        data = path.read_bytes()
        self.assertIn(old, data)
        path.write_bytes(data.replace(old, new, 1))

    def assertRemovedTo(self, windows, expected):
        """The tree as expected, the two Windows files with the end mark they gain."""
        expected = dict(expected)
        for name in ("SYSTEM.INI", "SYSTEM/SETUP.INF"):
            if not expected[name].endswith(b"\x1a"):
                expected[name] += b"\x1a"
        self.assertEqual(tree(windows), expected)
        self.assertTrue(windows_starts(windows))

    def test_two_boot_sections(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            (windows / "SYSTEM" / "SECOND.DRV").write_bytes(b"a second driver")
            (windows / "SYSTEM.INI").write_bytes(
                b"[boot]\r\nmouse.drv=mouse.drv\r\n[boot]\r\nmouse.drv=second.drv\r\n"
                b"[boot.description]\r\nmouse.drv=Serial\r\n")
            before = tree(windows)
            self.install(scratch)
            self.assertTrue((windows / "SYSTEM" / "TMOUSE.SAV").exists())
            self.remove(scratch)
            self.assertRemovedTo(windows, before)

    def test_the_users_lines_stay(self):
        cases = [
            ("a line at the top of [boot]", b"[boot]\r\n", b"[boot]\r\nmouse.drv=other.drv\r\n"),
            ("Windows Setup chose another driver", b"mouse.drv=tmouse.drv", b"mouse.drv=other.drv"),
        ]
        for what, old, new in cases:
            with self.subTest(what), Scratch() as scratch:
                windows = scratch.windows()
                (windows / "SYSTEM" / "OTHER.DRV").write_bytes(b"another driver")
                before = tree(windows)
                self.install(scratch)
                self.edit(windows / "SYSTEM.INI", old, new)
                self.remove(scratch)
                expected = dict(before)
                if old == b"[boot]\r\n":
                    expected["SYSTEM.INI"] = expected["SYSTEM.INI"].replace(old, new, 1)
                else:
                    expected["SYSTEM.INI"] = expected["SYSTEM.INI"].replace(
                        b"mouse.drv=mouse.drv", b"mouse.drv=other.drv", 1)
                self.assertRemovedTo(windows, expected)

    def test_entries_like_the_drivers_come_back(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            self.edit(windows / "SYSTEM" / "SETUP.INF", b"[pointing.device]\r\n",
                      b'[pointing.device]\r\ntmouse = old.drv\r\n')
            self.edit(windows / "SYSTEM" / "SETUP.INF", b"    serial ",
                      b'tmouse2 = t2.drv, "Another mouse"\r\n    serial ')
            before = tree(windows)
            self.install(scratch)
            self.assertIn(b"[pointing.device]\r\n" + ENTRY + b"\r\n",
                          (windows / "SYSTEM" / "SETUP.INF").read_bytes())
            self.remove(scratch)
            self.assertRemovedTo(windows, before)

    def test_setup_inf_emptied(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            before = tree(windows)
            self.install(scratch)
            (windows / "SYSTEM" / "SETUP.INF").write_bytes(b"")
            self.remove(scratch)
            expected = dict(before)
            expected["SYSTEM.INI"] += b"\x1a"
            expected["SYSTEM/SETUP.INF"] = b""
            self.assertEqual(tree(windows), expected)
            self.remove(scratch, 8)

    def test_refused_removals_change_nothing(self):
        cases = [
            ("a saved value made a header", "cannot be trusted",
             lambda w: self.edit(w / "SYSTEM" / "TMOUSE.SAV", b"boot=mouse.drv=mouse.drv", b"boot=[386Enh]")),
            ("the driver of before is gone", "mouse.drv, which is not there",
             lambda w: (w / "SYSTEM" / "MOUSE.DRV").unlink()),
        ]
        for what, said, spoil in cases:
            with self.subTest(what), Scratch() as scratch:
                windows = scratch.windows()
                self.install(scratch)
                spoil(windows)
                installed = tree(windows)
                output = self.remove(scratch, 9)
                self.assertIn("Removal Refused", output)
                self.assertIn(said, output)
                self.assertEqual(tree(windows), installed)
                self.assertEqual(scratch.record(), ("I", "C:\\WINDOWS"))

    def test_installations_over_others_states(self):
        # Windows Setup chose another driver after a first installation, then the driver was
        # installed again: its choice comes back.
        with Scratch() as scratch:
            windows = scratch.windows()
            (windows / "SYSTEM" / "LOGI.DRV").write_bytes(b"another driver")
            before = tree(windows)
            self.install(scratch)
            self.edit(windows / "SYSTEM.INI", b"mouse.drv=tmouse.drv", b"mouse.drv=logi.drv")
            self.install(scratch)
            self.remove(scratch)
            expected = dict(before)
            expected["SYSTEM.INI"] = expected["SYSTEM.INI"].replace(
                b"mouse.drv=mouse.drv", b"mouse.drv=logi.drv", 1)
            self.assertRemovedTo(windows, expected)

        # Over a driver installed by hand: it comes back, and SYSTEM.INI names it again.
        with Scratch() as scratch:
            windows = scratch.windows()
            (windows / "SYSTEM" / "TMOUSE.DRV").write_bytes(b"a driver installed by hand")
            self.edit(windows / "SYSTEM.INI", b"mouse.drv=mouse.drv", b"mouse.drv=tmouse.drv")
            before = tree(windows)
            self.install(scratch)
            self.assertTrue((windows / "SYSTEM" / "TMOUSE.SAV").exists())
            self.remove(scratch)
            self.assertRemovedTo(windows, before)

    def test_failed_installations_are_never_misread(self):
        # No mouse.drv= lines: the installation fails after the older driver became
        # tmouse.old, and leaves no SETUP.TVB. Mended, installed, removed: the older driver
        # is back.
        with Scratch() as scratch:
            windows = scratch.windows()
            (windows / "SYSTEM" / "TMOUSE.DRV").write_bytes(b"an older driver")
            before = tree(windows)
            mended = (windows / "SYSTEM.INI").read_bytes()
            (windows / "SYSTEM.INI").write_bytes(
                b"".join(l for l in mended.splitlines(True) if not l.startswith(b"mouse.drv")))
            self.install(scratch, 6)
            self.assertFalse((windows / "SYSTEM" / "SETUP.TVB").exists())
            (windows / "SYSTEM.INI").write_bytes(mended)
            self.install(scratch)
            self.remove(scratch)
            self.assertRemovedTo(windows, before)

        # The user's TMOUSE.DRV and TMOUSE.OLD, room for TMOUSE.SAV but not for the copy, or
        # the user's driver read-only: nothing installed, nothing to remove, nothing deleted.
        for what in ("no room for the copy", "read-only driver"):
            with self.subTest(what), Scratch() as scratch:
                windows = scratch.windows()
                (windows / "SYSTEM" / "TMOUSE.DRV").write_bytes(b"the user's driver")
                (windows / "SYSTEM" / "TMOUSE.OLD").write_bytes(b"the user's backup")
                before = tree(windows)
                if what == "read-only driver":
                    (windows / "SYSTEM" / "TMOUSE.DRV").chmod(0o444)
                    code, output = self.run_program(scratch, "C:\\WINDOWS")
                else:
                    code, output = self.run_program(scratch, "C:\\WINDOWS", limit=file_size_limit(400))
                self.assertEqual(code, 5, output)
                self.assertEqual(tree(windows), before)
                (windows / "SYSTEM" / "TMOUSE.DRV").chmod(0o644)
                self.remove(scratch, 8)
                self.assertEqual(tree(windows), before)

    def test_long_lines_go_back_whole(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            long_line = b" " * 300 + b"mouse.drv = mouse.drv" + b" " * 100
            self.edit(windows / "SYSTEM.INI", b"mouse.drv=mouse.drv", long_line)
            self.edit(windows / "SYSTEM.INI", b"mouse.drv=Serial mouse", b"mouse.drv=" + b"S" * 700)
            before = tree(windows)
            self.install(scratch)
            self.remove(scratch)
            self.assertRemovedTo(windows, before)

        # A NUL in a line to keep: it cannot be kept exactly, and nothing changes.
        with Scratch() as scratch:
            windows = scratch.windows()
            self.edit(windows / "SYSTEM.INI", b"mouse.drv=mouse.drv", b"mouse.drv=mouse.drv\x00x")
            before = tree(windows)
            output = self.install(scratch, 6)
            self.assertIn("Windows Files Not Updated", output)
            self.assertEqual(tree(windows), before)

    def test_a_write_protected_program_file_keeps_its_record(self):
        # The program file cannot take the record (a write-protected diskette): the removal
        # ends all the same, and the next finds nothing to remove.
        with Scratch() as scratch:
            windows = scratch.windows()
            before = tree(windows)
            self.install(scratch)
            scratch.program.chmod(0o555)
            self.remove(scratch)
            self.assertEqual(scratch.record(), ("I", "C:\\WINDOWS"))
            self.assertRemovedTo(windows, before)
            self.remove(scratch, 8)

    def test_texts_and_codes(self):
        with Scratch() as scratch:
            windows = scratch.windows()
            self.install(scratch)
            (windows / "SYSTEM.INI").rename(windows / "SYSTEM.BAK")
            output = self.remove(scratch, 4)
            self.assertIn("Windows Files Not Found", output)
            (windows / "SYSTEM.BAK").rename(windows / "SYSTEM.INI")

            # Not removed: the claim that Windows starts only where it does.
            (windows / "SYSTEM.TVB").mkdir()
            output = self.remove(scratch, 6)
            self.assertIn("Windows starts with a mouse driver that is there", output)
            ini = (windows / "SYSTEM.INI").read_bytes()
            (windows / "SYSTEM.INI").write_bytes(ini.replace(b"\r\nmouse.drv=tmouse.drv", b""))
            output = self.remove(scratch, 6)
            self.assertIn("Driver Not Removed", output)
            self.assertNotIn("Windows starts", output)


if __name__ == "__main__":
    unittest.main()
