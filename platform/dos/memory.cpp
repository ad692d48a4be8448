// The memory procedures the compiler calls for copies, clears and compares. Built without
// loop-to-call rewriting, so that none of them calls itself.
#include <stddef.h>

extern "C" {
void* memcpy(void* target, const void* source, size_t count);
void* memmove(void* target, const void* source, size_t count);
void* memset(void* target, int value, size_t count);
int memcmp(const void* a, const void* b, size_t count);
}

void* memcpy(void* target, const void* source, size_t count) {
  unsigned char* t = static_cast<unsigned char*>(target);
  const unsigned char* s = static_cast<const unsigned char*>(source);
  while (count-- > 0) *t++ = *s++;
  return target;
}

void* memmove(void* target, const void* source, size_t count) {
  unsigned char* t = static_cast<unsigned char*>(target);
  const unsigned char* s = static_cast<const unsigned char*>(source);
  if (t < s) {
    while (count-- > 0) *t++ = *s++;
  } else {
    while (count-- > 0) t[count] = s[count];
  }
  return target;
}

void* memset(void* target, int value, size_t count) {
  unsigned char* t = static_cast<unsigned char*>(target);
  while (count-- > 0) *t++ = static_cast<unsigned char>(value);
  return target;
}

int memcmp(const void* a, const void* b, size_t count) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}
