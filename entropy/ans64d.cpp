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

namespace {
// x = (x >> 11) * freq + bias for slot entry e; a new state below 2^31 shifts in the word at
// *q, and *q moves past it. The word is loaded either way and taken by a conditional move:
// the decisions are data that a branch would mispredict.
inline void step(uint64_t *x, const ansslot *e, const unsigned char **q) {
  uint64_t h = *x >> 11, t = e->t, v = h * e->freq + e->bias;
  uint64_t y = v << 32 | ansld32(*q);
  const unsigned char *p = *q, *p4 = p + 4;
#if defined(__x86_64__) && defined(__GNUC__)
  // Compilers turn the plain form into a jump.
  __asm__("cmp %[t], %[h]\n\tcmovb %[y], %[v]\n\tcmovb %[p4], %[p]"
          : [v] "+r"(v), [p] "+r"(p)
          : [y] "r"(y), [p4] "r"(p4), [h] "r"(h), [t] "r"(t)
          : "cc");
#else
  if (h < t) v = y, p = p4;
#endif
  *x = v, *q = p;
}
}  // namespace

const unsigned char *ans64dec(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                              unsigned char *out) {
  if (blocklength <= 0) return in;
  const unsigned char *p = in;
  int r = ansdrun(&p, inend, blocklength, out);
  if (r) return r > 0 ? p : nullptr;
  ansslot ent[ANS_SLOTS];
  unsigned char sym[ANS_SLOTS];
  p = ansdslotst(st, p, inend, 31, ent, sym);
  if (!p) return nullptr;
  // Four states in registers. A group of four reads at most 16 bytes: the fast loop checks
  // the room once per group, the rest of the block checks every word.
#define DEC1(v, o)                    \
  do {                                \
    uint32_t s = (uint32_t)v & 2047;  \
    out[o] = sym[s];                  \
    step(&v, &ent[s], &q);            \
  } while (0)
  uint64_t x[4];
  std::memcpy(x, st->x, sizeof x);
  uint64_t x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  const unsigned char *q = p;
  int n = 0;
  for (; n + 4 <= blocklength && inend - q >= 16; n += 4, out += 4) {
    DEC1(x0, 0);
    DEC1(x1, 1);
    DEC1(x2, 2);
    DEC1(x3, 3);
  }
#undef DEC1
  p = q;
  x[0] = x0, x[1] = x1, x[2] = x2, x[3] = x3;
  for (int j = 0; n < blocklength; n++, j = (j + 1) & 3, out++) {
    uint64_t v = x[j];
    uint32_t s = (uint32_t)v & 2047;
    const ansslot *e = &ent[s];
    *out = sym[s];
    v = (v >> 11) * e->freq + e->bias;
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
