#pragma once
// The mouse settings shared by the control and the settings section of SYSTEM.INI.
#include <stdint.h>

enum MouseType : uint8_t { SerialCom1 = 0, SerialCom2 = 1, BusMouse = 2, InportMouse = 3, Ps2Mouse = 4 };
enum Orientation : uint8_t { South = 0, North = 1, West = 2, East = 3 };

struct MouseSettings {
  MouseType type;
  Orientation orientation;
  uint16_t buttons;  // 2 or 3
};
