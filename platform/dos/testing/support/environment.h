#pragma once
// The environment of the small DOS test programs.
#include <stdint.h>

// Copies the value of the variable name (as written, case and all) into value, cut to
// capacity with its NUL; FALSE when the environment has no such variable.
bool EnvironmentValue(const char* name, char* value, uint16_t capacity);
