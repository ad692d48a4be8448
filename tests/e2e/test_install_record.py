"""The state record inside the program file: built in once, read from the file at start, and
rewritten in place at the end of a run without touching any other byte."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_session import (DISKETTE, MARKER, PROGRAM_NAME, RECORD_LENGTH,  # noqa: E402
                               InstallerTestCase, Scratch, sample_tree, tree)
from tmux_terminal import tmux_program  # noqa: E402

BUILT_RECORD = b"APPL5IC:\\WINDOWS\0" + b"." * 59 + b"\0"

PATCHED = [
    # record patched in, where the sample lies, first screen, the item that ends the run
    # there (and the screen it leads to), the record written back
    (("P", "C:\\SETUP\\WIN31"), "SETUP/WIN31", 6, (2, None), ("P", "C:\\SETUP\\WIN31")),
    # A pending directory that no longer passes the check starts afresh; only the letter
    # is written back, the directory behind it stays.
    (("P", "C:\\GONE"), "WINDOWS", 1, (2, 4), ("F", None)),
]


class StateRecord(InstallerTestCase):
    def test_built_program_holds_the_record_once(self):
        program = (DISKETTE / PROGRAM_NAME).read_bytes()
        self.assertEqual(program.count(MARKER), 1)
        at = program.index(MARKER)
        self.assertEqual(len(BUILT_RECORD), RECORD_LENGTH + 1)
        self.assertEqual(program[at: at + len(BUILT_RECORD)], BUILT_RECORD)

    def test_patched_record_starts_the_run_in_its_state(self):
        tmux_program()
        for (letter, directory), folder, first, (item, then), written in PATCHED:
            with self.subTest(record=letter + directory), Scratch() as scratch:
                windows = scratch.windows(folder)
                scratch.set_record(letter, directory)
                with scratch.session() as run:
                    run.wait_menu(first)
                    run.click(first, item)
                    if then is not None:
                        run.wait_menu(then)
                        run.keys("Enter")
                    run.finish()
                self.assertFiles(tree(windows), sample_tree())
                self.assertRecordWritten(scratch, *written)
                self.assertEqual(scratch.record(), (written[0], directory))


if __name__ == "__main__":
    unittest.main()
