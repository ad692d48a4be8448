#!/usr/bin/env python3
"""DOSBox's host CPU while it waits at the DOS prompt and, in the same run, while TARVSET.EXE
waits in its main menu and then in the directory's entry field: at DOSBox's default cycles
(auto) and at 20 000 fixed cycles. Prints figures only.

    bench/dosbox_idle_bench.py [build folder, default build] [diskette image]

The diskette image defaults to the build's TARVSET.IMG; another one (an older build's)
gives the figures to compare. Needs dosbox, Xvfb, xdotool and imagemagick.
"""

import sys
import time
from pathlib import Path

import e2e_harness

e2e_harness.use_build(sys.argv)
import dosbox_runner as dos  # noqa: E402

SECONDS = 10.0
SETTLE = 2.0


def share_of_a_core(run):
    """DOSBox's CPU time over SECONDS as a share of one core; no screenshot in between."""
    time.sleep(SETTLE)
    used, started = run.cpu_seconds(), time.monotonic()
    time.sleep(SECONDS)
    return (run.cpu_seconds() - used) / (time.monotonic() - started)


def measure(image, cycles):
    with dos.Run(f"bench-idle-{cycles}", ["c:"], windowed=True, image=image, cycles=cycles,
                 stay=True) as run:
        run.wait_text("C:\\>", label="prompt")
        prompt = share_of_a_core(run)
        run.type_text("A:\\TARVSET")
        run.keys("Return")
        run.wait_screen(1, timeout=60, label="main-menu")
        menu = share_of_a_core(run)
        run.keys("Return")
        run.wait_screen(5, timeout=60, label="entry-field")
        entry = share_of_a_core(run)
    return prompt, menu, entry


def main():
    image = Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else dos.IMAGE
    print(f"image {image}, {SECONDS:.0f} s each")
    print(f"{'cycles':>8} {'DOS prompt':>11} {'main menu':>10} {'entry field':>12} "
          f"{'menu/prompt':>12}")
    for cycles in ("auto", 20000):
        prompt, menu, entry = measure(image, cycles)
        print(f"{cycles!s:>8} {100 * prompt:10.1f}% {100 * menu:9.1f}% {100 * entry:11.1f}% "
              f"{menu / prompt:12.2f}")


if __name__ == "__main__":
    main()
