"""The build's screens in longer texts, as a translation would make them: every screen shows
the same cells, but its text is encoded with shorter runs, so that the screen file and the
memory its screens take grow by a factor. A program that shows such a file's screens as it
shows the build's has room for a longer screen file.

    data = longer_screen_file(Path("build/dos/TARVSET.SCR").read_bytes(), 2)
"""

import shutil
from pathlib import Path

import fat_images
from screen_pictures import Record, decode_text, encode_screen_file, screen_records

RUN_MARK = 0xFE
MOST_TEXT = 1920  # the longest text a record may hold


def encode_cells(cells, longest_run):
    """The text that draws cells, each run of a character at most longest_run cells long
    (a run of three and more is the character and FEh with the repeat count); the blanks
    after the last other character are left out, as the screen is cleared before."""
    last = len(cells)
    while last > 0 and cells[last - 1] == 0x20:
        last -= 1
    text = bytearray()
    at = 0
    while at < last:
        run = 1
        while at + run < last and cells[at + run] == cells[at] and run < longest_run:
            run += 1
        text.append(cells[at])
        if run >= 3:
            text += bytes([RUN_MARK, run - 1])
        elif run == 2:
            text.append(cells[at])
        at += run
    return bytes(text)


def longer_text(text, factor):
    """The same cells as text in factor times its length, or as near as the limit of 1920
    bytes lets it come (a screen of few runs cannot grow as far)."""
    cells = decode_text(text)
    wanted = min(MOST_TEXT, int(len(text) * factor + 0.5))
    best = encode_cells(cells, 256)
    for longest_run in range(256, 1, -1):
        candidate = encode_cells(cells, longest_run)
        if len(candidate) > MOST_TEXT:
            break
        best = candidate
        if len(candidate) >= wanted:
            break
    assert decode_text(best) == cells
    return best


def longer_screen_file(data, factor):
    """A screen file whose screens show what those of data show, in texts factor times as
    long where they can be."""
    records = [Record(r.kind, r.number, r.grid, longer_text(r.text, factor), r.items)
               for r in screen_records(data)]
    return encode_screen_file(records)


def diskette_with(screen_file, image, folder):
    """A copy of the diskette image with screen_file (bytes) as its TARVSET.SCR, in folder;
    answers the copy's path."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    copy = folder / "TARVSET.IMG"
    shutil.copyfile(image, copy)
    (folder / "TARVSET.SCR").write_bytes(screen_file)
    fat_images.image_write(copy, folder / "TARVSET.SCR", "TARVSET.SCR")
    return copy


