#pragma once
// Byte helpers shared by the stand-in engines: little-endian loads and
// stores through single bytes, and bounded LEB128 numbers.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sti {

inline uint32_t ld32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline void st32(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); p[2] = (uint8_t)(v >> 16); p[3] = (uint8_t)(v >> 24);
}

// Writes v at p (at most 10 bytes); returns the bytes written, or 0 when end is reached.
inline size_t putv(uint8_t *p, const uint8_t *end, uint64_t v) {
  size_t k = 0;
  do {
    if (p + k >= end) return 0;
    uint8_t b = v & 0x7f;
    v >>= 7;
    p[k++] = (uint8_t)(b | (v ? 0x80 : 0));
  } while (v);
  return k;
}
// Reads a number at *p; fails (returns false) past end or beyond 64 bits.
inline bool getv(const uint8_t **p, const uint8_t *end, uint64_t *v) {
  uint64_t r = 0;
  for (int s = 0; s < 64; s += 7) {
    if (*p >= end) return false;
    uint8_t b = *(*p)++;
    r |= (uint64_t)(b & 0x7f) << s;
    if (!(b & 0x80)) { *v = r; return true; }
  }
  return false;
}
inline size_t vlen(uint64_t v) {
  size_t k = 1;
  while (v >= 0x80) { v >>= 7; k++; }
  return k;
}

}  // namespace sti
