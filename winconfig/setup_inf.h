#pragma once
// The pointing device entry of SYSTEM\SETUP.INF.

// Writes SYSTEM\SETUP.TVB with the driver's entry directly under the "[pointing.device]"
// header and no older entry of it in that section. TRUE: the work file holds the new
// version; FALSE: SETUP.INF unchanged and no work file left.
bool UpdateSetupInf(const char* windowsDir);
