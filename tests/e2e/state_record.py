"""The state record inside the program file, of either build: the marker APPL5, the state
letter (F, P or I) and, for P and I, the directory with its NUL, in a record of fixed size."""

MARKER = b"APPL5"
RECORD_LENGTH = 76  # marker, letter, directory and filler; a NUL follows


def find_record(program):
    """Where the state record's marker stands in the program file's bytes."""
    return program.index(MARKER)


def record_of(program):
    """The state letter and the directory of the record in the program file's bytes (the
    directory is "" when the record holds none)."""
    at = find_record(program) + len(MARKER)
    letter = chr(program[at])
    directory = program[at + 1: program.index(b"\0", at + 1)].decode("ascii")
    return letter, directory


def with_record(program, letter, directory=None):
    """The program file's bytes as the write-back leaves them: the letter behind the marker,
    then, for P and I, the directory and its NUL; every other byte as it was."""
    at = find_record(program) + len(MARKER)
    written = letter.encode("ascii")
    if directory is not None:
        written += directory.encode("ascii") + b"\0"
    return program[:at] + written + program[at + len(written):]
