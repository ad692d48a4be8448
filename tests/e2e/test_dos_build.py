"""The built DOS program and its diskette: an MZ file that DOS loads without relocations, with
the state record standing once, verbatim, and a 1.44 MB image holding the three files."""

import shutil
import struct
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox_runner as dos  # noqa: E402

RECORD = b"APPL5IC:\\WINDOWS\0" + b"." * 59 + b"\0"


class DosProgramFile(unittest.TestCase):
    def setUp(self):
        self.exe = (dos.DOS_DIR / "TARVSET.EXE").read_bytes()

    def test_header_describes_a_small_model_program(self):
        (magic, last_page, pages, relocations, header_paragraphs, min_extra, max_extra, ss, sp,
         _, ip, cs) = struct.unpack_from("<2s11H", self.exe)
        self.assertEqual(magic, b"MZ")
        self.assertEqual((pages - 1) * 512 + (last_page or 512), len(self.exe))
        self.assertEqual(relocations, 0)
        self.assertEqual(cs, 0)
        image = self.exe[header_paragraphs * 16:]
        # The data segment follows the code, and with .bss, heap and stack fills 64 KB.
        self.assertGreater(ss * 16, ip)
        self.assertLessEqual(ss * 16, len(image))
        self.assertEqual(ss + 0x1000, (len(image) + 15) // 16 + min_extra)
        self.assertEqual(min_extra, max_extra)
        self.assertEqual(sp, 0xFFF0)
        # Small enough that DOS has room for the command interpreter beside it.
        self.assertLess(ss + 0x1000, 0x4000)

    def test_state_record_stands_once_verbatim(self):
        self.assertEqual(self.exe.count(b"APPL5"), 1)
        self.assertIn(RECORD, self.exe)


class Diskette(unittest.TestCase):
    def test_image_holds_the_three_files(self):
        image = dos.IMAGE
        self.assertEqual(image.stat().st_size, 1474560)
        self.assertEqual(dos.image_names(image), ["TARVSET.EXE", "TARVSET.SCR", "TMOUSE.DRV"])
        out = dos.RUNS / "build-check"
        if out.exists():
            shutil.rmtree(out)
        out.mkdir(parents=True)
        for name in ("TARVSET.EXE", "TARVSET.SCR", "TMOUSE.DRV"):
            self.assertEqual(dos.image_read(image, name, out / name),
                             (dos.DOS_DIR / name).read_bytes(), name)
        self.assertEqual((dos.DOS_DIR / "TARVSET.SCR").read_bytes(),
                         (dos.BUILD / "diskette" / "TARVSET.SCR").read_bytes())


if __name__ == "__main__":
    for program in ("mcopy", "mdir"):
        if shutil.which(program) is None:
            dos.skip(f"{program} not found (Debian package mtools)")
    if not dos.IMAGE.exists():
        dos.skip(f"{dos.IMAGE} was not built")
    unittest.main()
