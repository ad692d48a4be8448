#pragma once
// The one-line text entry field.
#include <stdint.h>

enum FieldKind : uint16_t { FieldName = 0, FieldPath = 1, FieldAny = 2 };

// Edits text in place at (column, row), width cells; letters are upper-cased, characters
// the kind refuses are ignored. TRUE on Enter, FALSE on Escape; text is NUL-terminated
// either way. text holds at least width + 1 places.
bool EditField(uint16_t kind, uint16_t row, uint16_t column, uint16_t width, char* text);
