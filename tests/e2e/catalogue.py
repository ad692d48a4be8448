"""The installer's catalogue of screens and outcomes, as the build writes it from
control/catalogue.cpp into build/catalogue.json (screenc --catalogue): the one table of
which cells each screen's program writes, and of each outcome's screens, exit code and
line. The tests read it here rather than keep copies of their own.

    SCREEN_FIELDS[12]      the fields the program writes into screen 12
    outcome_line("NoDirectory", "C:\\\\WIN")
"""

import json

from e2e_paths import BUILD

CATALOGUE_FILE = BUILD / "catalogue.json"


def _load():
    if not CATALOGUE_FILE.is_file():
        raise AssertionError("%s is not built (target tarvset_scr)" % CATALOGUE_FILE)
    return json.loads(CATALOGUE_FILE.read_text(encoding="utf-8"))


CATALOGUE = _load()
# Screen number to the fields the program writes into it, each a dict: content
# ("directory", "entry", "progress", "values"), rows, width, and either a fixed "column" or
# the "anchor" ("frame line", "colon") on its "anchor_row", two columns right of which it
# starts (at "fallback_column", or nowhere when that is 0, if the anchor is missing).
SCREEN_FIELDS = {screen["number"]: screen["fields"] for screen in CATALOGUE["screens"]}
SCREEN_ROLES = {screen["number"]: screen["role"] for screen in CATALOGUE["screens"]}
OUTCOMES = {outcome["name"]: outcome for outcome in CATALOGUE["outcomes"]}
EXIT_CODES = CATALOGUE["exit_codes"]


def outcome_line(name, directory):
    """The last line a run without menus prints for an outcome about directory."""
    return OUTCOMES[name]["line"].replace("%s", directory)
