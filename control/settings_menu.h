#pragma once
// The mouse settings menu and its three value menus.

void SettingsMenu();
void ChooseMouseType();
void ChooseOrientation();
void ChooseButtons();
