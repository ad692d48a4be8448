"""The tests' drivers of the program (tests/e2e), for the benchmarks that run it: the build
folder from the command line's first argument, or build/ beside this folder."""

import os
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent


def use_build(argv):
    """Points the tests' drivers at argv[1] (default build/) and makes them importable."""
    if len(argv) > 1:
        os.environ["TARVSET_BUILD"] = str(Path(argv[1]).resolve())
    else:
        os.environ.setdefault("TARVSET_BUILD", str(SOURCE / "build"))
    os.environ.setdefault("TARVSET_SOURCE", str(SOURCE))
    sys.path.insert(0, str(SOURCE / "tests" / "e2e"))
