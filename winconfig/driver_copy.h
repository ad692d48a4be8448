#pragma once
// The driver copy and the replacement of the Windows files by their work files.

// Copies TMOUSE.DRV from beside the program into SYSTEM, keeping an older driver as
// tmouse.old unless one exists. FALSE when the source is not there (then no command runs),
// or when the installed driver is not there with the source's size after the copy. A
// source that DOS will not open for writing gives no size: then any non-empty driver
// counts.
bool CopyDriver(const char* windowsDir);

// Replaces SYSTEM.INI by SYSTEM.TVB, and first SYSTEM\SETUP.INF by SYSTEM\SETUP.TVB when
// withSetupInf. A current file is deleted only when its work file is there and complete.
// TRUE when every file was replaced; FALSE when one still stands in its old version (its
// work file missing or incomplete, or DOS refused the delete) or, should even the direct
// rename fail, only its work file stands.
bool CommitWorkFiles(const char* windowsDir, bool withSetupInf);

// A commit stopped between its delete and its rename (a power cut) leaves a Windows file
// missing beside its complete work file: puts each such work file in its file's place.
// Nothing else is touched, so it is safe to call on any directory text.
void RecoverWorkFiles(const char* windowsDir);

// The discard commands of the edit passes: remove SYSTEM\SETUP.TVB or SYSTEM.TVB.
void DiscardSetupWorkFile(const char* windowsDir);
void DiscardSystemWorkFile(const char* windowsDir);
