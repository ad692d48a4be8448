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

// Asks the mouse driver (functions 24h, 246Ch) what is attached. Without a driver nothing
// is called and the kind is 2.
void StartMouseDetection();

// Orientation North, 3 buttons, the type that fits DetectedMouseKind and the port.
void SetDefaultSettings(MouseSettings& settings);

// Writes SYSTEM.TVB: SYSTEM.INI without any settings section, runs of empty lines folded,
// one empty line and the "[Tarvmouse]" header at the end. Answers FALSE when SYSTEM.INI
// cannot be opened or the work file not created; then no work file is left and nothing may
// be committed or written for it.
bool CreateSettingsSection(const char* windowsDir);

// Writes the four value lines behind the header that CreateSettingsSection made in this
// run. FALSE when there was none, or SYSTEM.INI cannot be opened.
bool WriteSettings(const char* windowsDir, MouseSettings settings);

// Fills settings from the first settings section of SYSTEM.INI; defaults where it says
// nothing.
void ReadSettings(const char* windowsDir, MouseSettings& settings);
