"""Full disks for the end-to-end tests: a tmpfs filled up to a given room, and its unmount."""

import os
import subprocess
import time


def fill(folder, room):
    """Writes a filler file until the drive is full, then frees room bytes of it."""
    filler = folder / "FILLER.BIN"
    out = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        while os.write(out, b"\0" * 4096) > 0:
            pass
    except OSError:
        pass
    finally:
        os.close(out)
    os.truncate(filler, max(0, filler.stat().st_size - room))
    return filler


def unmount(folder):
    """The program may still be leaving its current directory there: a few tries, then a
    lazy unmount, which the kernel completes once the folder is no longer in use."""
    for _ in range(50):
        if subprocess.run(["umount", str(folder)], capture_output=True).returncode == 0:
            return
        time.sleep(0.1)
    subprocess.run(["umount", "-l", str(folder)], check=True)
