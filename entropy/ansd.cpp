#include "ansd.h"

#include <cstring>

int ansdrun(const unsigned char **p, const unsigned char *end, int blocklength, unsigned char *out) {
  const unsigned char *in = *p;
  if (end - in < 1) return -1;
  if (in[0] == 0xff) {
    *p = in + 1;
    return 0;
  }
  if (in[0] == 0xfe) {
    if (end - in < 2) return -1;
    std::memset(out, in[1], (size_t)blocklength);
    *p = in + 2;
    return 1;
  }
  std::memset(out, in[0], (size_t)blocklength);
  *p = in + 1;
  return 1;
}

const unsigned char *ansdtables(anxstate *st, const unsigned char *in, const unsigned char *end, ansdtab *t) {
  int n;
  const unsigned char *p = ansheadrd(st, &t->fc[0][0], in, end, &n);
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

const unsigned char *ansdslots(anxstate *st, const unsigned char *in, const unsigned char *end, uint32_t *ent) {
  int n;
  uint16_t fc[257][2];
  const unsigned char *p = ansheadrd(st, &fc[0][0], in, end, &n);
  if (!p) return nullptr;
  // The n frequencies sum to 2048 (checked by ansheadrd). Runs are filled eight entries at
  // a time: the excess is overwritten by the next symbol's run or lands in the slack.
  uint32_t cum = 0;
  for (int i = 0; i < n; i++) {
    uint32_t f = fc[i][0], b = (uint32_t)i | f << 20;
    for (uint32_t k = 0; k < f; k += 8)
      for (uint32_t l = 0; l < 8; l++) ent[cum + k + l] = b + ((k + l) << 8);
    cum += f;
  }
  return p;
}

const unsigned char *ansdslotst(anxstate *st, const unsigned char *in, const unsigned char *end, int l, ansslot *ent,
                                unsigned char *sym) {
  int n;
  uint16_t fc[257][2];
  const unsigned char *p = ansheadrd(st, &fc[0][0], in, end, &n);
  if (!p) return nullptr;
  // Filled as in ansdslots, eight entries at a time.
  uint32_t cum = 0;
  for (int i = 0; i < n; i++) {
    uint32_t f = fc[i][0];
    if (!f) continue;
    // ceil((2^l - k) / f) is a + 1 for k below the remainder r of 2^l / f, else a.
    uint32_t a = (1u << l) / f, r = (1u << l) % f;
    for (uint32_t k = 0; k < f; k += 8)
      for (uint32_t j = 0; j < 8; j++) ent[cum + k + j] = ansslot{a + (k + j < r), (uint16_t)f, (uint16_t)(k + j)};
    std::memset(sym + cum, i, f);
    cum += f;
  }
  return p;
}

const unsigned char *ansdrest(uint32_t *x, const uint32_t *ent, const unsigned char *p, const unsigned char *end,
                              unsigned char *out, int n) {
  for (int q = 0; q < n; q++) {
    uint32_t v = x[q & 7], e = ent[v & 2047];
    out[q] = (unsigned char)e;
    v = (v >> 11) * (e >> 20) + (e >> 8 & 0x7ff);
    if (v < 0x8000) {
      if (end - p < 2) return nullptr;
      v = v << 16 | ansld16(p);
      p += 2;
    }
    x[q & 7] = v;
  }
  return p;
}

namespace {
// x = (x >> 11) * freq + bias for slot entry e; a new state below 2^15 shifts in the word at
// *q, and *q moves past it. The word is loaded either way and taken by a conditional move:
// the decisions are data that a branch would mispredict.
inline void step(uint32_t *x, const ansslot *e, const unsigned char **q) {
  uint32_t h = *x >> 11, t = e->t, v = h * e->freq + e->bias;
  uint32_t y = v << 16 | ansld16(*q);
  const unsigned char *p = *q, *p2 = p + 2;
#if defined(__x86_64__) && defined(__GNUC__)
  // Compilers turn the plain form into a jump.
  __asm__("cmp %[t], %[h]\n\tcmovb %[y], %[v]\n\tcmovb %[p2], %[p]"
          : [v] "+r"(v), [p] "+r"(p)
          : [y] "r"(y), [p2] "r"(p2), [h] "r"(h), [t] "r"(t)
          : "cc");
#else
  if (h < t) v = y, p = p2;
#endif
  *x = v, *q = p;
}
}  // namespace

const unsigned char *ansdec(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                            unsigned char *out) {
  if (blocklength <= 0) return in;
  const unsigned char *p = in;
  int r = ansdrun(&p, inend, blocklength, out);
  if (r) return r > 0 ? p : nullptr;
  ansslot ent[ANS_SLOTS];
  unsigned char sym[ANS_SLOTS];
  p = ansdslotst(st, p, inend, 15, ent, sym);
  if (!p) return nullptr;
  // Eight states in registers. A group of eight reads at most 16 bytes: the fast loop
  // checks the room once per group, the rest of the block checks every word.
#define DEC1(v, o)           \
  do {                       \
    uint32_t s = v & 2047;   \
    out[o] = sym[s];         \
    step(&v, &ent[s], &p);   \
  } while (0)
  uint32_t x0 = st->x[0], x1 = st->x[1], x2 = st->x[2], x3 = st->x[3];
  uint32_t x4 = st->x[4], x5 = st->x[5], x6 = st->x[6], x7 = st->x[7];
  int q = 0;
  for (; q + 8 <= blocklength && inend - p >= 16; q += 8, out += 8) {
    DEC1(x0, 0);
    DEC1(x1, 1);
    DEC1(x2, 2);
    DEC1(x3, 3);
    DEC1(x4, 4);
    DEC1(x5, 5);
    DEC1(x6, 6);
    DEC1(x7, 7);
  }
#undef DEC1
  st->x[0] = x0, st->x[1] = x1, st->x[2] = x2, st->x[3] = x3;
  st->x[4] = x4, st->x[5] = x5, st->x[6] = x6, st->x[7] = x7;
  for (int j = 0; q < blocklength; q++, j = (j + 1) & 7, out++) {
    uint32_t v = st->x[j], s = v & 2047;
    *out = sym[s];
    v = (v >> 11) * ent[s].freq + ent[s].bias;
    if (v < 0x8000) {
      if (inend - p < 2) return nullptr;
      v = v << 16 | ansld16(p);
      p += 2;
    }
    st->x[j] = v;
  }
  return p;
}
