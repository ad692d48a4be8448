#pragma once
// The state record inside the program file: "APPL5", the state letter, the directory.

// Sets installState (and windowsDir for P and I) from the program's own record.
void ReadStateRecord();
// Rewrites the record in the program file from installState and windowsDir; silent.
void WriteStateRecord();
