#include "ansc.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

divent divs[2049];
int divsini = 0;

void div32init() {
  if (divsini) return;
  divs[1] = {0xffffffffu, 0, 2047};
  for (uint32_t i = 2; i <= 2048; i++) {
    int lg = 31 - __builtin_clz(i);
    int c = (i & (i - 1)) ? lg : lg - 1;
    uint64_t r = (((uint64_t)1 << (32 + c)) + i - 1) / i;
    divs[i] = {(uint32_t)r, (uint16_t)c, (uint16_t)(2048 - i)};
  }
  divsini = 1;
}

int anscount(const unsigned char *in, int len, uint32_t *count) {
  // Four sub-histograms keep repeated symbols from stalling on one counter; 32-bit
  // counters are exact for any block length.
  uint32_t h[4][256];
  std::memset(h, 0, sizeof h);
  int i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t c = ansld64(in + i);
    h[0][c & 0xff]++;
    h[1][c >> 8 & 0xff]++;
    h[2][c >> 16 & 0xff]++;
    h[3][c >> 24 & 0xff]++;
    h[0][c >> 32 & 0xff]++;
    h[1][c >> 40 & 0xff]++;
    h[2][c >> 48 & 0xff]++;
    h[3][c >> 56]++;
  }
  for (; i < len; i++) h[0][in[i]]++;
  int n = 1;
  for (int s = 0; s < 256; s++) {
    count[s] = h[0][s] + h[1][s] + h[2][s] + h[3][s];
    if (count[s]) n = s + 1;
  }
  return n;
}

namespace {
// Donor heap: a binary min-heap on -f in slots 1..size; slot 0 holds INT_MIN, free slots INT_MAX.
// Its exact moves decide which of several equal donors gives a count.
struct heapent {
  int key;
  int sym;
};

struct donorheap {
  heapent h[258];
  int size;
};

void hinit(donorheap *d) {
  d->h[0] = {INT_MIN, 0};
  for (int i = 1; i < 258; i++) d->h[i] = {INT_MAX, 0};
  d->size = 0;
}

void hinsert(donorheap *d, int key, int sym) {
  int hole = ++d->size;
  while (key < d->h[hole / 2].key) {
    d->h[hole] = d->h[hole / 2];
    hole /= 2;
  }
  d->h[hole] = {key, sym};
}

int hpop(donorheap *d) {
  heapent *h = d->h;
  int size = d->size;
  int top = h[1].sym;
  if (size <= 2) {
    h[1] = h[size];
  } else {
    int hole = 1;
    for (int child = 2; child < size; child = 2 * hole) {
      if (h[child].key > h[child + 1].key) child++;
      h[hole] = h[child];
      hole = child;
    }
    heapent last = h[size];
    while (last.key < h[hole / 2].key) {
      h[hole] = h[hole / 2];
      hole /= 2;
    }
    h[hole] = last;
  }
  h[size].key = INT_MAX;
  d->size = size - 1;
  return top;
}
}  // namespace

void ansscale(const uint32_t *count, int n, int len, uint32_t *f) {
  // An absent symbol leaves the running sum as it was: no division. Blocks up to 2^20 bytes
  // divide in 32 bits.
  uint64_t sum = 0, prev = 0;
  for (int i = 0; i < n; i++) {
    if (!count[i]) {
      f[i] = 0;
      continue;
    }
    sum += count[i];
    uint64_t cur = len <= (1 << 20) ? (uint32_t)sum * 2048u / (uint32_t)len : sum * 2048 / (uint32_t)len;
    f[i] = (uint32_t)(cur - prev);
    prev = cur;
  }
  int zs[256], nzs = 0;
  for (int i = 0; i < n; i++)
    if (count[i] && !f[i]) zs[nzs++] = i;
  if (nzs) {
    donorheap d;
    hinit(&d);
    for (int i = 0; i < n; i++)
      if (f[i] >= 2) hinsert(&d, -(int)f[i], i);
    for (int k = 0; k < nzs && d.size; k++) {
      int j = hpop(&d);
      f[j]--;
      f[zs[k]] = 1;
      if (f[j] >= 2) hinsert(&d, -(int)f[j], j);
    }
  }
  uint32_t tot = 0;
  for (int i = 0; i < n; i++) tot += f[i];
  if (tot != 2048) {
    // Cannot happen with exact counters; kept as an internal assertion.
    std::printf("\n\nE=%d,%d:", n, (int)tot);
    for (int i = 0; i < n; i++) std::printf("%u,", f[i]);
    std::fflush(stdout);
    std::exit(-1);
  }
}

void anssyms(const uint32_t *f, int n, anxsym *sy) {
  uint32_t cum = 0;
  for (int i = 0; i < n; i++) {
    const divent *e = &divs[f[i]];
    sy[i] = {e->reciprocal, e->shift, e->cf, (uint16_t)(cum + (f[i] == 1 ? 2047 : 0))};
    cum += f[i];
  }
}

unsigned char *ansencblocks(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                            unsigned char *outend, void *states, ansblkfn code, ansputfn put) {
  if (blocksize < 1 || inlen < 0 || outend - out < 33) return nullptr;
  unsigned char *lo = out + 33;  // the head goes below the backward-written stream
  unsigned char *w = outend;
  unsigned char scratch[ANS_HEADMAX + 1];
  uint32_t count[256], f[256];

  int left = inlen;
  int len = inlen % blocksize;
  if (len == 0) len = blocksize;
  if (len > left) len = left;
  while (left > 0) {
    const unsigned char *b = in + (left - len);
    int n = anscount(b, len, count);
    if (count[n - 1] == (uint32_t)len) {
      unsigned char s = b[0];
      int k = s <= 0xfd ? 1 : 2;
      if (w - lo < k) return nullptr;
      w -= k;
      w[0] = k == 1 ? s : 0xfe;
      w[k - 1] = s;
    } else {
      ansscale(count, n, len, f);
      w = code(states, b, len, f, n, w, lo);
      if (!w) return nullptr;
      scratch[0] = 0xff;
      long hl = ansheadwr(st, f, scratch + 1, n) - scratch;
      if (w - lo < hl) return nullptr;
      w -= hl;
      std::memcpy(w, scratch, (size_t)hl);
    }
    left -= len;
    len = left < blocksize ? left : blocksize;
  }

  int n = 1;
  for (int i = 0; i < 256; i++)
    if (st->ref[i]) n = i + 1;
  long hl = headwr(st->ref, scratch, n) - scratch;
  if (w - lo < hl) return nullptr;
  w -= hl;
  std::memcpy(w, scratch, (size_t)hl);

  long sl = outend - w;
  std::memmove(lo, w, (size_t)sl);
  out[32] = (unsigned char)st->lastn;
  put(states, out);
  return lo + sl;
}

namespace {
// Codes one position with state x; renormalises first when x would leave [2^15, 2^31).
// Checks the room before the word: for blocks whose worst case might not fit.
inline bool enc1(uint32_t *x, const anxsym *e, unsigned char **w, unsigned char *lo) {
  uint32_t v = *x;
  if (v >= (uint32_t)(2048 - e->cf) << 20) {
    if (*w - lo < 2) return false;
    *w -= 2;
    ansst16(*w, (uint16_t)v);
    v >>= 16;
  }
  *x = v + e->bias + (uint32_t)((((uint64_t)v * e->reciprocal) >> 32) >> e->shift) * e->cf;
  return true;
}

}  // namespace

unsigned char *ansblkchk(uint32_t *x, const unsigned char *in, int len, const anxsym *sy, unsigned char *w,
                         unsigned char *lo) {
  for (int q = len - 1; q >= 0; q--)
    if (!enc1(&x[q & 7], &sy[in[q]], &w, lo)) return nullptr;
  return w;
}

void ansput(const void *states, unsigned char *out) {
  const uint32_t *x = (const uint32_t *)states;
  for (int i = 0; i < 8; i++) ansst32(out + 4 * i, x[7 - i]);
}

namespace {
// Symbol entry of the portable coding loop: the renormalisation bound f << 20 and the two
// shifts as one are precomputed, and 16 bytes index with a shift.
struct encent {
  uint32_t reciprocal;
  uint32_t bound;  // f << 20
  uint32_t shift;  // 32 + the reciprocal's shift
  uint16_t cf;     // 2048 - f
  uint16_t bias;
};

// Renormalises v and moves *w down by a word when v >= bound, by conditional moves: the
// decisions are data that a branch would mispredict.
inline void renorm(uint32_t *v, unsigned char **w, uint32_t bound) {
  uint32_t x = *v, y = x >> 16;
  unsigned char *p = *w, *p2 = p - 2;
#if defined(__x86_64__) && defined(__GNUC__)
  // Compilers turn the plain form into a jump.
  __asm__("cmp %[b], %[x]\n\tcmovae %[y], %[x]\n\tcmovae %[p2], %[p]"
          : [x] "+r"(x), [p] "+r"(p)
          : [y] "r"(y), [p2] "r"(p2), [b] "r"(bound)
          : "cc");
#else
  if (x >= bound) x = y, p = p2;
#endif
  *v = x, *w = p;
}

// Room for a word per symbol is known: the word is stored unconditionally (free space
// below w) and w moves only when the state renormalises.
#define ENC1(v, sym)                                                                 \
  do {                                                                               \
    const encent *e = &et[sym];                                                      \
    ansst16(w - 2, (uint16_t)v);                                                     \
    renorm(&v, &w, e->bound);                                                        \
    v = v + e->bias + (uint32_t)(((uint64_t)v * e->reciprocal) >> e->shift) * e->cf; \
  } while (0)

unsigned char *enc32(uint32_t *x, const unsigned char *in, int len, const encent *et, unsigned char *w) {
  int q = len - 1;
  for (; q >= (len & ~7); q--) ENC1(x[q & 7], in[q]);
  uint32_t x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4], x5 = x[5], x6 = x[6], x7 = x[7];
  for (; q >= 7; q -= 8) {
    const unsigned char *p = in + q - 7;
    ENC1(x7, p[7]);
    ENC1(x6, p[6]);
    ENC1(x5, p[5]);
    ENC1(x4, p[4]);
    ENC1(x3, p[3]);
    ENC1(x2, p[2]);
    ENC1(x1, p[1]);
    ENC1(x0, p[0]);
  }
  x[0] = x0, x[1] = x1, x[2] = x2, x[3] = x3, x[4] = x4, x[5] = x5, x[6] = x6, x[7] = x7;
  return w;
}
#undef ENC1

unsigned char *ansblk(void *states, const unsigned char *in, int len, const uint32_t *f, int n, unsigned char *w,
                      unsigned char *lo) {
  anxsym sy[256];
  anssyms(f, n, sy);
  uint32_t *x = (uint32_t *)states;
  // At most one word per symbol: check the room per word only when that might not fit.
  if (w - lo >= 2 * (long)len) {
    encent et[256];
    for (int i = 0; i < n; i++)
      et[i] = {sy[i].reciprocal, (uint32_t)(2048 - sy[i].cf) << 20, 32u + sy[i].shift, sy[i].cf, sy[i].bias};
    return enc32(x, in, len, et, w);
  }
  return ansblkchk(x, in, len, sy, w, lo);
}
}  // namespace

unsigned char *ansenc(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                      unsigned char *outend) {
  div32init();  // normally done by anscset at start-up; a flag test otherwise
  uint32_t x[8];
  for (int i = 0; i < 8; i++) x[i] = 0x8000;
  return ansencblocks(st, in, inlen, blocksize, out, outend, x, ansblk, ansput);
}
