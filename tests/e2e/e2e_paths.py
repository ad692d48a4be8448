"""Where the end-to-end tests find the build and the sources, and how they say they are
skipped.

CTest runs every test in the build folder with TARVSET_BUILD and TARVSET_SOURCE set; run by
hand, a test takes the current directory for the build and this file's project for the
sources.
"""

import os
import sys
from pathlib import Path

BUILD = Path(os.environ.get("TARVSET_BUILD", os.getcwd())).resolve()
SOURCE = Path(os.environ.get("TARVSET_SOURCE", Path(__file__).resolve().parents[2])).resolve()

DISKETTE = BUILD / "diskette"          # the Linux program's distribution folder
DOS_DIR = BUILD / "dos"                # the DOS program's files and its diskette image
IMAGE = DOS_DIR / "TARVSET.IMG"
TEST_PROGRAMS = BUILD / "dos-tests"    # SELFTEST.EXE, FONTDUMP.EXE
RUNS = BUILD / "dos-runs"              # one folder per DOS run, kept for a look afterwards

SAMPLE = SOURCE / "sample" / "WINDOWS"
GOLDEN = SOURCE / "tests" / "golden" / "e2e"

SKIP = 77  # CTest's SKIP_RETURN_CODE for the end-to-end tests


def skip(reason):
    """Ends the test program with the skip code, saying why."""
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def golden(name):
    """The bytes of a golden file of the end-to-end tests."""
    return (GOLDEN / name).read_bytes()
