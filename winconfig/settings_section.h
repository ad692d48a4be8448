#pragma once
// The driver's "[Tarvmouse]" settings section of SYSTEM.INI, and the mouse detection
// behind its defaults.
#include <stdint.h>
#include "winconfig/mouse_settings.h"

// 0 bus, 1 InPort, 2 serial (and every type the driver does not name), 3 PS/2,
// 4 plain serial mouse. Set once by StartMouseDetection.
extern uint8_t DetectedMouseKind;
// The 16 bytes the mouse driver filled through function 246Ch; zero when it did not.
extern uint8_t MouseParameterTable[16];

// The module's start-up. Asks the mouse driver (functions 24h, 246Ch) what is attached.
// Without a driver nothing is called and the kind is 2. Also forgets any section made
// before, so that WriteSettings has nothing to write until CreateSettingsSection has run.
void StartMouseDetection();

// Orientation North, 3 buttons, the type that fits DetectedMouseKind and the port.
void SetDefaultSettings(MouseSettings& settings);

// Writes SYSTEM.TVB: SYSTEM.INI without any settings section, runs of empty lines folded,
// one empty line and the "[Tarvmouse]" header at the end. Answers FALSE when SYSTEM.INI
// cannot be opened, the work file not created, or the work file did not reach the disk
// whole; then no work file of its own is left, SectionEndPosition keeps its value, and
// nothing may be committed or written for it.
bool CreateSettingsSection(const char* windowsDir);

// The position in the work file (and so in the SYSTEM.INI made from it) just behind the
// header's line end, as the last successful CreateSettingsSection left it; 0 before.
uint32_t SectionEndPosition();

// Writes the four value lines behind the header that CreateSettingsSection made in this
// run, over the end mark there or over the four lines an earlier call wrote. FALSE, and
// nothing written, when there was no such header, SYSTEM.INI cannot be opened, or the
// header is not there in SYSTEM.INI, followed by nothing else (the work file never took
// its place); FALSE too when the lines did not reach the disk.
bool WriteSettings(const char* windowsDir, MouseSettings settings);

// Fills settings from the first settings section of SYSTEM.INI; defaults where it says
// nothing.
void ReadSettings(const char* windowsDir, MouseSettings& settings);
