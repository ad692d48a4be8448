"""FAT images for the DOS runs, made and read with mtools: the 1.44 MB diskette of DOSBox's
drives, and the hard disk that FreeDOS boots beside (one FAT16 partition)."""

import os
import re
import shutil
import struct
import subprocess
from pathlib import Path

from file_trees import tree

# A small hard disk as QEMU sees it: 16 heads of 63 sectors a cylinder. Its one partition
# starts at sector 63 with CHS values that fit that geometry; other values make FreeDOS warn
# of a "suspect partition" and fail its reads.
HEADS, SECTORS = 16, 63
PARTITION_START = 63
PARTITION = PARTITION_START * 512  # where the FAT16 volume starts in the image


def mtools(*arguments, check=True):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    return subprocess.run([str(argument) for argument in arguments], env=env, check=check,
                          capture_output=True, timeout=60)


def image_read(image, name, target):
    """Copies \\name out of an image into the file target; answers its bytes."""
    mtools("mcopy", "-o", "-n", "-i", image, f"::/{name}", target)
    return Path(target).read_bytes()


def image_write(image, source, name):
    """Copies the file source into an image as \\name, over a file of that name."""
    mtools("mcopy", "-o", "-i", image, source, f"::/{name}")


def image_delete(image, name):
    mtools("mdel", "-i", image, f"::/{name}")


def image_names(image):
    """The names of the files in the image's root folder, sorted."""
    listing = mtools("mdir", "-b", "-i", image, "::/").stdout.decode()
    return sorted(line.strip().split("/")[-1] for line in listing.splitlines() if line.strip())


def _fill_from(image, folder, read_only):
    folder = Path(folder)
    for entry in sorted(folder.rglob("*")):
        target = "::/" + entry.relative_to(folder).as_posix()
        if entry.is_dir():
            mtools("mmd", "-i", image, target)
        else:
            mtools("mcopy", "-i", image, entry, target)
    for name in read_only:
        mtools("mattrib", "-i", image, "+r", "::/" + name)


def fat_image(path, folder, read_only=()):
    """A 1.44 MB FAT12 image of folder's contents; names in read_only (relative, with /)
    get the read-only attribute."""
    path = Path(path)
    path.unlink(missing_ok=True)
    mtools("mformat", "-i", path, "-C", "-f", "1440", "::")
    _fill_from(path, folder, read_only)
    return path


def _chs(sector):
    cylinder, rest = divmod(sector, HEADS * SECTORS)
    head, index = divmod(rest, SECTORS)
    return bytes([head, (index + 1) | (cylinder >> 8 & 3) << 6, cylinder & 0xFF])


def hard_disk(path, folder=None, cylinders=65, read_only=()):
    """A hard disk image of cylinders x 16 heads x 63 sectors with one FAT16 partition
    holding folder's contents (none: empty); answers the name by which mtools reaches the
    partition (see on_partition). 65 cylinders are 32 MB; FAT16 wants at least 5."""
    path = Path(path)
    sectors = cylinders * HEADS * SECTORS
    with open(path, "wb") as disk:
        disk.truncate(sectors * 512)
        disk.seek(446)
        disk.write(bytes([0x80]) + _chs(PARTITION_START) + bytes([0x06]) + _chs(sectors - 1)
                   + struct.pack("<II", PARTITION_START, sectors - PARTITION_START))
        disk.seek(510)
        disk.write(b"\x55\xaa")
    # FAT16 needs more than 4084 clusters: small disks get small ones.
    per_cluster = 4
    while per_cluster > 1 and (sectors - PARTITION_START) // per_cluster < 4400:
        per_cluster //= 2
    made = subprocess.run(["mkfs.fat", "-F", "16", "-s", str(per_cluster),
                           "--offset", str(PARTITION_START),
                           "-h", str(PARTITION_START), "-g", f"{HEADS}/{SECTORS}", str(path)],
                          capture_output=True, text=True, timeout=60)
    if made.returncode != 0:
        raise AssertionError("mkfs.fat failed: " + made.stdout + made.stderr)
    volume = on_partition(path)
    if folder is not None:
        _fill_from(volume, folder, read_only)
    return volume


def on_partition(path):
    """The hard disk image's partition as mtools names it (image@@offset)."""
    return f"{path}@@{PARTITION}"


def free_bytes(image):
    """The bytes free on an image (a diskette, or a partition by on_partition)."""
    listing = mtools("mdir", "-i", image, "::/").stdout.decode()
    found = re.search(r"([\d ,.]+) bytes free", listing)
    if found is None:
        raise AssertionError("mdir shows no free space:\n" + listing)
    return int(re.sub(r"\D", "", found.group(1)))


def fill(image, room, name="FILLER.BIN"):
    """Takes all but room bytes of the image's free space with a file in its root folder
    (FAT allocates whole clusters: what is left is room rounded down to them)."""
    size = max(0, free_bytes(image) - room)
    filler = Path(str(image).split("@@")[0] + ".filler")
    with open(filler, "wb") as out:
        out.truncate(size)
    mtools("mcopy", "-o", "-i", image, filler, f"::/{name}")
    filler.unlink()
    return free_bytes(image)


def fat_tree(image, target):
    """Copies every file of a FAT image into the folder target; answers tree(target)."""
    target = Path(target)
    if target.exists():
        shutil.rmtree(target)
    target.mkdir(parents=True)
    mtools("mcopy", "-s", "-n", "-i", image, "::/*", target)
    return tree(target)
