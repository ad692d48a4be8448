#!/usr/bin/env python3
"""How long a name lacks its file while TARVSET.EXE replaces SYSTEM.INI on a real DOS kernel
(FreeDOS in QEMU, C: a FAT16 hard disk): a replacement in DOS's order leaves the name free
for one rename (56h); a commit that deletes the file and then runs REN through COMMAND.COM
leaves it free for one run of the interpreter. REPBENCH.EXE (platform/dos/testing) times
both, and a whole work file with its replacement, from the BIOS tick count, with
COMMAND.COM loaded from C: and from the boot diskette. Prints figures only.

    bench/dos_replace_window_bench.py [build folder, default build] [rounds, default 200]

Needs the QEMU driver of the tests (tests/e2e/qemu_runner.py) and what it needs: QEMU,
mtools, mkfs.fat and the FreeDOS files. DOSBox gives no figure here: its DOS is the
emulator's own code, whose calls take no emulated time.
"""

import shutil
import sys
import tempfile
from pathlib import Path

import e2e_harness

e2e_harness.use_build(sys.argv)
import qemu_runner as qemu  # noqa: E402


def measure(interpreter, rounds):
    with tempfile.TemporaryDirectory() as scratch:
        content = Path(scratch) / "c"
        content.mkdir()
        shutil.copyfile(qemu.BUILD / "dos-tests" / "REPBENCH.EXE", content / "REPBENCH.EXE")
        commands = ["COPY A:\\COMMAND.COM C:\\ > NUL",
                    f"REPBENCH {interpreter} {rounds} > C:\\OUT.TXT"]
        with qemu.Machine("bench-replace", commands, drive_c=content, mouse=False) as machine:
            if not machine.wait_exit(900):
                raise SystemExit("REPBENCH did not end:\n" + machine.describe())
            accelerator = machine.accelerator
        out = machine.c_tree(None)["OUT.TXT"].decode("ascii")
    figures = dict(line.rsplit(" ", 2)[:2] for line in out.splitlines())
    return accelerator, {name: float(value) for name, value in figures.items()}


def main():
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    print(f"milliseconds per call, {rounds} rounds (REN through COMMAND.COM: {rounds // 10 + 1})")
    print(f"{'COMMAND.COM':>14} {'QEMU':>5} {'rename':>8} {'work file + replacement':>24} "
          f"{'REN via COMMAND.COM':>20} {'ratio':>6}")
    for interpreter in ("C:\\COMMAND.COM", "A:\\COMMAND.COM"):
        accelerator, figures = measure(interpreter, rounds)
        rename = figures["rename"]
        ren = figures["ren-through-interpreter"]
        ratio = f"{ren / rename:.0f}x" if rename > 0 else "-"
        print(f"{interpreter:>14} {accelerator:>5} {rename:8.2f} "
              f"{figures['work-file-and-replacement']:24.2f} {ren:20.2f} {ratio:>6}")


if __name__ == "__main__":
    main()
