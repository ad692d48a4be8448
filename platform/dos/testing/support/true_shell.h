#pragma once
// For the test programs put in COMSPEC's place: the real interpreter, named by the
// environment variable TRUESHELL, runs the command they were started for.
#include <stdint.h>

// Runs TRUESHELL with this program's command tail and waits for it: 0 when it ran, 1 when
// TRUESHELL is not set or DOS could not run it.
uint8_t RunTrueShell();
