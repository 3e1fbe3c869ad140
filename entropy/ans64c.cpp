#include "ans64c.h"

#include "ansc.h"

// The 64-bit reciprocal table, apart from the 32-bit one of ansc.
namespace ans64tab {
// floor(x / f) = ((x * reciprocal) >> 64) >> shift for every x below 2^63.
struct divent64 {
  uint64_t reciprocal;
  uint16_t shift;
  uint16_t cf;  // 2048 - f
};

divent64 divs[2049];
int divsini = 0;
}  // namespace ans64tab

namespace {
using ans64tab::divent64;

// The renormalisation bound is precomputed; 32 bytes index with a shift.
struct ans64sym {
  uint64_t reciprocal;
  uint64_t bound;  // f << 52
  uint32_t shift;
  uint16_t cf;     // 2048 - f
  uint16_t bias;   // cum, plus 2047 when f = 1
  uint64_t unused;
};

// Codes one position with a state already renormalised (so that the result stays in
// [2^31, 2^63)).
inline uint64_t enc1(uint64_t v, const ans64sym *e) {
  uint64_t d = (uint64_t)(((unsigned __int128)v * e->reciprocal) >> 64) >> e->shift;
  return v + e->bias + d * e->cf;
}

// Checks the room before each word: for blocks whose worst case might not fit.
unsigned char *enc64chk(uint64_t *x, const unsigned char *in, int len, const ans64sym *sy, unsigned char *w,
                        unsigned char *lo) {
  for (int q = len - 1; q >= 0; q--) {
    const ans64sym *e = &sy[in[q]];
    uint64_t v = x[q & 3];
    if (v >= e->bound) {
      if (w - lo < 4) return nullptr;
      w -= 4;
      ansst32(w, (uint32_t)v);
      v >>= 32;
    }
    x[q & 3] = enc1(v, e);
  }
  return w;
}

// Renormalises v and moves *w down by a word when v >= bound, by conditional moves: the
// decisions are data that a branch would mispredict.
inline void renorm(uint64_t *v, unsigned char **w, uint64_t bound) {
  uint64_t x = *v, y = x >> 32;
  unsigned char *p = *w, *p4 = p - 4;
#if defined(__x86_64__) && defined(__GNUC__)
  // Compilers turn the plain form into a jump.
  __asm__("cmp %[b], %[x]\n\tcmovae %[y], %[x]\n\tcmovae %[p4], %[p]"
          : [x] "+r"(x), [p] "+r"(p)
          : [y] "r"(y), [p4] "r"(p4), [b] "r"(bound)
          : "cc");
#else
  if (x >= bound) x = y, p = p4;
#endif
  *v = x, *w = p;
}

// Room for a word per symbol is known: the word is stored unconditionally (free space
// below w) and w moves only when the state renormalises.
#define ENC1(v, sym)                                         \
  do {                                                       \
    const ans64sym *e = &sy[sym];                            \
    ansst32(w - 4, (uint32_t)v);                             \
    renorm(&v, &w, e->bound);                                \
    v = enc1(v, e);                                          \
  } while (0)

unsigned char *enc64(uint64_t *x, const unsigned char *in, int len, const ans64sym *sy, unsigned char *w) {
  int q = len - 1;
  for (; q >= (len & ~3); q--) ENC1(x[q & 3], in[q]);
  uint64_t x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  for (; q >= 3; q -= 4) {
    const unsigned char *p = in + q - 3;
    ENC1(x3, p[3]);
    ENC1(x2, p[2]);
    ENC1(x1, p[1]);
    ENC1(x0, p[0]);
  }
  x[0] = x0, x[1] = x1, x[2] = x2, x[3] = x3;
  return w;
}
#undef ENC1

unsigned char *ans64blk(void *states, const unsigned char *in, int len, const uint32_t *f, int n, unsigned char *w,
                        unsigned char *lo) {
  ans64sym sy[256];
  uint32_t cum = 0;
  for (int i = 0; i < n; i++) {
    const divent64 *e = &ans64tab::divs[f[i]];
    sy[i] = {e->reciprocal, (uint64_t)f[i] << 52, e->shift, e->cf, (uint16_t)(cum + (f[i] == 1 ? 2047 : 0)), 0};
    cum += f[i];
  }
  uint64_t *x = (uint64_t *)states;
  // At most one word per symbol: check the room per word only when that might not fit.
  if (w - lo >= 4 * (long)len) return enc64(x, in, len, sy, w);
  return enc64chk(x, in, len, sy, w, lo);
}

void ans64put(const void *states, unsigned char *out) {
  const uint64_t *x = (const uint64_t *)states;
  for (int i = 0; i < 4; i++) ansst64(out + 8 * i, x[3 - i]);
}
}  // namespace

void div64init() {
  if (ans64tab::divsini) return;
  ans64tab::divs[1] = {~(uint64_t)0, 0, 2047};
  for (uint64_t i = 2; i <= 2048; i++) {
    int lg = 63 - __builtin_clzll(i);
    int c = (i & (i - 1)) ? lg : lg - 1;
    uint64_t a = (uint64_t)1 << (32 + c);
    uint64_t q = a / i, r = a % i;
    uint64_t rcp = (q << 32) + ((r << 32) + i - 1) / i;
    ans64tab::divs[i] = {rcp, (uint16_t)c, (uint16_t)(2048 - i)};
  }
  ans64tab::divsini = 1;
}

unsigned char *ans64enc(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                        unsigned char *outend) {
  div64init();
  uint64_t x[4] = {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u};
  return ansencblocks(st, in, inlen, blocksize, out, outend, x, ans64blk, ans64put);
}
