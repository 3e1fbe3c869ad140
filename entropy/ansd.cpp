#include "ansd.h"

#include <cstring>

const unsigned char *ansdtables(anxstate *st, const unsigned char *in, ansdtab *t) {
  int n;
  const unsigned char *p = ansheadrd(st, &t->fc[0][0], in, &n);
  if (!p) return nullptr;
  // ansheadrd has checked that the n frequencies sum to 2048, so the slots are filled exactly.
  uint32_t cum = 0;
  for (int i = 0; i < n; i++) {
    uint32_t f = t->fc[i][0];
    t->fc[i][1] = (uint16_t)cum;
    std::memset(t->slot + cum, i, f);
    cum += f;
  }
  t->fc[n][0] = 0;
  t->fc[n][1] = 2048;
  return p;
}

const unsigned char *ansdrun(const unsigned char *in, int blocklength, unsigned char *out) {
  if (in[0] == 0xff) return nullptr;
  if (in[0] == 0xfe) {
    std::memset(out, in[1], (size_t)blocklength);
    return in + 2;
  }
  std::memset(out, in[0], (size_t)blocklength);
  return in + 1;
}

const unsigned char *ansdslots(anxstate *st, const unsigned char *in, uint32_t *ent) {
  int n;
  uint16_t fc[257][2];
  const unsigned char *p = ansheadrd(st, &fc[0][0], in, &n);
  if (!p) return nullptr;
  // The n frequencies sum to 2048 (checked by ansheadrd): every slot is filled once.
  uint32_t cum = 0;
  for (int i = 0; i < n; i++) {
    uint32_t f = fc[i][0];
    for (uint32_t k = 0; k < f; k++) ent[cum + k] = (uint32_t)i | k << 8 | f << 20;
    cum += f;
  }
  return p;
}

const unsigned char *ansdec(anxstate *st, const unsigned char *in, int blocklength, unsigned char *out) {
  if (blocklength <= 0) return in;
  if (const unsigned char *q = ansdrun(in, blocklength, out)) return q;
  ansdtab t;
  const unsigned char *p = ansdtables(st, in + 1, &t);
  if (!p) return nullptr;
  // Eight states in registers; a state below 2^15 takes the next word.
#define DEC1(v, o)                                \
  do {                                            \
    uint32_t sl = v & 2047;                       \
    unsigned char c = t.slot[sl];                 \
    out[o] = c;                                   \
    v = (v >> 11) * t.fc[c][0] + sl - t.fc[c][1]; \
    if (v < 0x8000) {                             \
      v = (v << 16) | ansld16(p);                 \
      p += 2;                                     \
    }                                             \
  } while (0)
  uint32_t x[8];
  std::memcpy(x, st->x, sizeof x);
  uint32_t x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4], x5 = x[5], x6 = x[6], x7 = x[7];
  int q = 0;
  for (; q + 8 <= blocklength; q += 8, out += 8) {
    DEC1(x0, 0);
    DEC1(x1, 1);
    DEC1(x2, 2);
    DEC1(x3, 3);
    DEC1(x4, 4);
    DEC1(x5, 5);
    DEC1(x6, 6);
    DEC1(x7, 7);
  }
  x[0] = x0, x[1] = x1, x[2] = x2, x[3] = x3, x[4] = x4, x[5] = x5, x[6] = x6, x[7] = x7;
  for (int j = 0; q < blocklength; q++, j++) DEC1(x[j], j);
#undef DEC1
  std::memcpy(st->x, x, sizeof x);
  return p;
}
