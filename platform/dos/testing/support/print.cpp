#include "platform/dos/testing/support/print.h"

#include "platform/dos_services.h"

void Print(const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  uint16_t written;
  DosWriteFile(1, text, length, &written);
}

const char* Decimal(uint32_t value, char (&digits)[12]) {
  int at = 11;
  digits[at] = '\0';
  do {
    digits[--at] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return digits + at;
}

void PrintNumber(uint32_t value) {
  char digits[12];
  Print(Decimal(value, digits));
}
