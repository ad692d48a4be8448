"""The built DOS program and its diskette: an MZ file that DOS loads without relocations, with
the state record standing once, verbatim, and a 1.44 MB image holding the three files; the
program's entry, up to where its processor check decides, holds only 8086 instructions."""

import re
import shutil
import struct
import subprocess
import sys
import tempfile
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
        # The data segment follows the code; its .bss and then the stack end the program's
        # memory (the heap is DOS memory outside it).
        self.assertGreater(ss * 16, ip)
        self.assertLessEqual(ss * 16, len(image))
        self.assertEqual(sp % 16, 0)
        self.assertEqual(ss + sp // 16, (len(image) + 15) // 16 + min_extra)
        self.assertEqual(min_extra, max_extra)
        self.assertLessEqual(sp, 0xFFF0)
        # Small enough that DOS has room for the screens and the command interpreter.
        self.assertLess(ss + sp // 16, 0x2000)

    def test_state_record_stands_once_verbatim(self):
        self.assertEqual(self.exe.count(b"APPL5"), 1)
        self.assertIn(RECORD, self.exe)


ELF = dos.BUILD / "platform" / "dos" / "TARVSET.elf"

# What an 8086 has, as objdump names it in AT&T syntax.
MNEMONICS_8086 = set("""
    aaa aad aam aas adc add and call lcall cbw clc cld cli cmc cmp cmpsb cmpsw cmps cwd daa das
    dec div hlt idiv imul in inc int int3 into iret ja jae jb jbe jcxz je jg jge jl jle jmp ljmp
    jne jno jnp jns jo jp js lahf lds lea les lock lodsb lodsw lods loop loope loopne mov movsb
    movsw movs mul neg nop not or out pop popf push pushf rcl rcr rep repnz repz ret lret sahf sar
    sbb scasb scasw scas shl shr rol ror stc std sti stosb stosw stos sub test fwait xchg xlat xor
    """.split())
SHIFTS = {"rcl", "rcr", "rol", "ror", "sar", "shl", "shr"}
PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}


def disassemble_8086(code, address=0):
    """(address, bytes, mnemonic, operands) of each instruction of code, decoded as 8086 code."""
    with tempfile.NamedTemporaryFile(suffix=".bin") as file:
        file.write(code)
        file.flush()
        listing = subprocess.run(["objdump", "-D", "-b", "binary", "-m", "i8086",
                                  f"--adjust-vma={address}", file.name],
                                 check=True, capture_output=True, text=True).stdout
    instructions = []
    for line in listing.splitlines():
        fields = line.split("\t")
        if len(fields) < 3 or not fields[0].strip().endswith(":"):
            continue
        text = fields[2].split(None, 1)
        instructions.append((int(fields[0].strip()[:-1], 16), bytes.fromhex(fields[1]),
                             text[0] if text else "", text[1] if len(text) > 1 else ""))
    return instructions


def not_8086(instruction):
    """Why an instruction is not one an 8086 has, or None."""
    _, code, mnemonic, operands = instruction
    at = 0
    while at < len(code) and code[at] in PREFIXES:
        at += 1
    if at < len(code) and code[at] in (0x66, 0x67, 0x64, 0x65):
        return "a 386 prefix"
    if at < len(code) and code[at] == 0x0F:
        return "a two-byte opcode"
    if mnemonic not in MNEMONICS_8086:
        return f"{mnemonic} is not an 8086 instruction"
    if re.search(r"%(e[a-d]x|e[sd]i|e[sb]p|[fg]s)\b", operands):
        return "a 386 register"
    if "$" in operands and (mnemonic == "push" or mnemonic in SHIFTS or mnemonic == "imul"):
        return "an immediate form of the 186"
    return None


class ProcessorCheck(unittest.TestCase):
    def test_the_checker_tells_8086_code(self):
        refused = [("66 9c", "pushfl"), ("66 5d", "pop %ebp"), ("0f b7 e4", "movzx"),
                   ("0f 84 00 00", "near conditional jump"), ("6a 01", "push immediate"),
                   ("c1 e0 02", "shift by an immediate"), ("60", "pusha"), ("c8 00 00 00", "enter"),
                   ("64 8b 07", "FS override"), ("69 c0 02 00", "imul immediate")]
        for code, name in refused:
            with self.subTest(name):
                found = [not_8086(i) for i in disassemble_8086(bytes.fromhex(code))]
                self.assertTrue(any(found), f"{name} passed as 8086 code")
        accepted = "9c 58 25 ff 0f 50 9d 74 03 e8 00 00 0e 1f b4 09 cd 21 d1 e0 d3 e8 f3 a4 c3"
        found = [(i, not_8086(i)) for i in disassemble_8086(bytes.fromhex(accepted))]
        self.assertEqual([f for f in found if f[1]], [])

    def test_entry_is_8086_code_until_the_check_decides(self):
        symbols = {}
        for line in subprocess.run(["nm", str(ELF)], check=True, capture_output=True,
                                   text=True).stdout.splitlines():
            fields = line.split()
            if len(fields) == 3:
                symbols[fields[2]] = int(fields[0], 16)
        start, decided = symbols["_start"], symbols["TarvsetStart386"]
        exe = (dos.DOS_DIR / "TARVSET.EXE").read_bytes()
        header_paragraphs, = struct.unpack_from("<H", exe, 8)
        ip, = struct.unpack_from("<H", exe, 0x14)
        self.assertEqual(ip, start, "the program does not begin at the check")
        image = exe[header_paragraphs * 16:]
        instructions = disassemble_8086(image[start:decided], start)
        self.assertGreater(len(instructions), 20)
        last = instructions[-1]
        self.assertEqual(last[0] + len(last[1]), decided, "the decoding ran past the check")
        refused = [(hex(i[0]), i[2], i[3], not_8086(i)) for i in instructions if not_8086(i)]
        self.assertEqual(refused, [])
        # The one line for an older processor is in the code segment, $-terminated.
        self.assertIn(b"TARVSET needs an 80386 or later processor.\r\n$", image[:decided + 0x10000])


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
    for program in ("mcopy", "mdir", "objdump", "nm"):
        if shutil.which(program) is None:
            dos.skip(f"{program} not found (Debian package mtools)")
    if not dos.IMAGE.exists():
        dos.skip(f"{dos.IMAGE} was not built")
    unittest.main()
