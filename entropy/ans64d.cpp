#include "ans64d.h"

#include <cstring>

#include "ansd.h"

int ans64dini(anxstate *st, const unsigned char **p, const unsigned char *end) {
  const unsigned char *q = *p;
  if (end - q < 33) return -1;
  for (int j = 0; j < 4; j++) {
    uint64_t v = ansld64(q + 8 * (3 - j));
    std::memcpy(&st->x[2 * j], &v, 8);
  }
  st->lastn = q[32];
  uint32_t m;
  q = headrd(st->ref, q + 33, end, &m);
  if (!q) return -1;
  *p = q;
  return 0;
}

const unsigned char *ans64dec(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                              unsigned char *out) {
  if (blocklength <= 0) return in;
  const unsigned char *p = in;
  int r = ansdrun(&p, inend, blocklength, out);
  if (r) return r > 0 ? p : nullptr;
  uint64_t ent[2048];
  p = ansdslots64(st, p, inend, ent);
  if (!p) return nullptr;
  // Four states in registers, one table load per symbol; a state below 2^31 shifts in the
  // next word without a branch (the word is loaded either way). A group of four reads at
  // most 16 bytes: the fast loop checks the room once per group, the rest of the block
  // checks every word.
#define DEC1(v, o)                                              \
  do {                                                          \
    uint64_t e = ent[(uint32_t)v & 2047];                       \
    out[o] = (unsigned char)(e >> 48);                          \
    v = (v >> 11) * (uint32_t)e + (e >> 32 & 0xffff);           \
    uint64_t rn = v <= 0x7fffffff;                              \
    uint64_t w = ansld32(p);                                    \
    v = v << (32 * rn) | (w & (0 - rn));                        \
    p += 4 * rn;                                                \
  } while (0)
  uint64_t x[4];
  std::memcpy(x, st->x, sizeof x);
  uint64_t x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  int q = 0;
  for (; q + 4 <= blocklength && inend - p >= 16; q += 4, out += 4) {
    DEC1(x0, 0);
    DEC1(x1, 1);
    DEC1(x2, 2);
    DEC1(x3, 3);
  }
#undef DEC1
  x[0] = x0, x[1] = x1, x[2] = x2, x[3] = x3;
  for (int j = 0; q < blocklength; q++, j = (j + 1) & 3, out++) {
    uint64_t v = x[j];
    uint64_t e = ent[(uint32_t)v & 2047];
    *out = (unsigned char)(e >> 48);
    v = (v >> 11) * (uint32_t)e + (e >> 32 & 0xffff);
    if (v <= 0x7fffffff) {
      if (inend - p < 4) return nullptr;
      v = (v << 32) | ansld32(p);
      p += 4;
    }
    x[j] = v;
  }
  std::memcpy(st->x, x, sizeof x);
  return p;
}
