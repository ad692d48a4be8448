#pragma once
// Main menu, directory entry and the installation sequence.

void MainMenu();
bool EnterDirectory();
void InstallDriver();
void ShowSetupInfMissing();
