"""Files as DOS names them: a folder read into one dictionary, to compare whole trees."""

from pathlib import Path

from e2e_paths import SAMPLE, golden


def tree(folder):
    """Every file under the folder as DOS names it: its path relative to the folder in upper
    case (with /), and its bytes. Two host names that DOS cannot tell apart are a fault."""
    folder = Path(folder)
    files = {}
    for path in sorted(folder.rglob("*")):
        if path.is_file():
            name = path.relative_to(folder).as_posix().upper()
            if name in files:
                raise AssertionError("two files named %s in %s" % (name, folder))
            files[name] = path.read_bytes()
    return files


def sample_tree():
    """tree() of sample/WINDOWS."""
    return tree(SAMPLE)


def installed_sample(system_ini, driver):
    """sample_tree() after a whole installation: SYSTEM.INI as the golden file system_ini
    (the settings chosen), SETUP.INF naming the driver, driver's bytes in SYSTEM and the
    values saved for the removal."""
    files = sample_tree()
    files.update({"SYSTEM.INI": golden(system_ini),
                  "SYSTEM/SETUP.INF": golden("setup.inf"),
                  "SYSTEM/TMOUSE.DRV": driver,
                  "SYSTEM/TMOUSE.SAV": golden("tmouse.sav")})
    return files


def under(folder, files):
    """The tree's names as seen from the folder above: "WINDOWS/" + name for folder
    "WINDOWS"."""
    return {folder + "/" + name: data for name, data in files.items()}


def first_difference(one, other):
    """The first byte offset at which two byte strings differ (the shorter length when one
    begins the other)."""
    for at, (a, b) in enumerate(zip(one, other)):
        if a != b:
            return at
    return min(len(one), len(other))


def describe_differences(actual, expected):
    """What keeps two trees apart, one line each: names only on one side, then each file
    that differs with its first differing bytes; empty when they are the same."""
    lines = []
    for name in sorted(set(expected) - set(actual)):
        lines.append("%s is missing" % name)
    for name in sorted(set(actual) - set(expected)):
        lines.append("%s is there, and should not be" % name)
    for name in sorted(set(actual) & set(expected)):
        if actual[name] != expected[name]:
            at = first_difference(actual[name], expected[name])
            lines.append("%s differs from byte %d on: %r, expected %r"
                         % (name, at, actual[name][at: at + 40], expected[name][at: at + 40]))
    return lines
