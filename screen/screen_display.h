#pragma once
// Drawing screens by number and running their menus with keyboard and mouse.
#include <stdint.h>

extern uint8_t NormalAttr, HotKeyAttr, HighlightAttr;
extern bool EscapeAllowed;

void StartScreenDisplay();  // no screens loaded, attributes 07h 0Fh 70h, Escape refused
void PrepareScreen();
void ShowScreen(uint16_t screen);
// The chosen item 1..count, or 0 when left with Escape while allowed.
uint16_t SelectFromMenu(uint16_t screen, uint16_t initial);
uint16_t ShowAndSelect(uint16_t screen, uint16_t initial);
void AllowEscape(bool allowed);
void ReleaseScreens();
