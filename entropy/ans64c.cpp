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

struct ans64sym {
  uint64_t reciprocal;
  uint16_t shift;
  uint16_t cf;
  uint16_t bias;  // cum, plus 2047 when f = 1
};

template <bool chk>
unsigned char *enc64(uint64_t *x, const unsigned char *in, int len, const ans64sym *sy, unsigned char *w,
                     unsigned char *lo) {
  for (int q = len - 1; q >= 0; q--) {
    const ans64sym *e = &sy[in[q]];
    uint64_t v = x[q & 3];
    if (v >= (uint64_t)(2048 - e->cf) << 52) {
      if (chk && w - lo < 4) return nullptr;
      w -= 4;
      ansst32(w, (uint32_t)v);
      v >>= 32;
    }
    uint64_t d = (uint64_t)(((unsigned __int128)v * e->reciprocal) >> 64) >> e->shift;
    x[q & 3] = v + e->bias + d * e->cf;
  }
  return w;
}

unsigned char *ans64blk(void *states, const unsigned char *in, int len, const uint32_t *f, int n, unsigned char *w,
                        unsigned char *lo) {
  ans64sym sy[256];
  uint32_t cum = 0;
  for (int i = 0; i < n; i++) {
    const divent64 *e = &ans64tab::divs[f[i]];
    sy[i] = {e->reciprocal, e->shift, e->cf, (uint16_t)(cum + (f[i] == 1 ? 2047 : 0))};
    cum += f[i];
  }
  uint64_t *x = (uint64_t *)states;
  // At most one word per symbol: check the room per word only when that might not fit.
  if (w - lo >= 4 * (long)len) return enc64<false>(x, in, len, sy, w, lo);
  return enc64<true>(x, in, len, sy, w, lo);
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
