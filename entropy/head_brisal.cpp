/*
 * Packs a table of up to 256 16-bit values into bytes and reads it back: a count byte, then one or
 * two bytes per nonzero value, with each run of zeros stored as a 0 byte and its length less one.
 */
#include "head_brisal.h"

#include <cstring>

namespace {
// 0..127 in one byte, 128..32767 as 0x80 | high byte, then the low byte.
unsigned char *putv(unsigned char *p, unsigned v) {
  if (v < 128) {
    *p++ = (unsigned char)v;
  } else {
    *p++ = (unsigned char)(0x80 | (v >> 8));
    *p++ = (unsigned char)v;
  }
  return p;
}

const unsigned char *getv(const unsigned char *p, unsigned *v) {
  unsigned b = *p++;
  // 300 is stored as 0x81 0x2c and comes back as 1 << 8 | 0x2c.
  if (b & 0x80) b = (b & 0x7f) << 8 | *p++;
  *v = b;
  return p;
}
}  // namespace

unsigned char *headwrx(const uint16_t *t, int n, unsigned char *out) {
  if (n < 1 || n > 256) return nullptr;
  unsigned char *p = out;
  *p++ = (unsigned char)n;  // 256 wraps to 0
  for (int i = 0; i < n;) {
    if (t[i] > 32767) return nullptr;
    if (t[i]) {
      p = putv(p, t[i++]);
      continue;
    }
    int r = 1;
    while (i + r < n && !t[i + r]) r++;
    *p++ = 0;
    p = putv(p, (unsigned)(r - 1));
    i += r;
  }
  return p;
}

const unsigned char *headrdx(uint16_t *t, const unsigned char *in, int *n) {
  int m = in[0] ? in[0] : 256;
  const unsigned char *p = in + 1;
  std::memset(t, 0, 256 * sizeof *t);
  for (int i = 0; i < m;) {
    unsigned v;
    if (*p) {
      p = getv(p, &v);
      t[i++] = (uint16_t)v;
      continue;
    }
    p = getv(p + 1, &v);
    // The run's v + 1 zeros must fit in the m - i entries left, so i cannot pass m.
    if (v >= (unsigned)(m - i)) return nullptr;
    i += (int)v + 1;
  }
  *n = m;
  return p;
}

uint32_t cbsum(const uint16_t *t, int n) {
  uint32_t s = 0;
  for (int i = 0; i < n; i++) s += t[i];
  return s;
}
