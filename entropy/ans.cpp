#include "ans.h"

#include "ansc.h"
#include "ansc_avx2.h"
#include "ansc_simd.h"
#include "ansd.h"
#include "ansd_avx2.h"
#include "ansd_simd.h"

ansencfn ansefct = ansenc;
ansdecfn ansdfct = ansdec;

// Above 7 AVX2, 7 AVX, 5 and 6 SSE4.1, below 5 (negative levels too) portable.
void anscset(int level) {
  div32init();
  ansefct = level > 7 ? ansxenc : level == 7 ? ansaenc : level >= 5 ? anssenc : ansenc;
}

void ansdset(int level) { ansdfct = level > 7 ? ansxdec : level == 7 ? ansadec : level >= 5 ? anssdec : ansdec; }

void anseini(anxstate *st) {
  st->lastn = 255;
  std::memset(st->ref, 0, sizeof st->ref);
}

void anseexit(anxstate *, unsigned char *) {}

int ansdini(anxstate *st, const unsigned char **p, const unsigned char *end) {
  const unsigned char *q = *p;
  if (end - q < 33) return -1;
  for (int i = 0; i < 8; i++) st->x[7 - i] = ansld32(q + 4 * i);
  st->lastn = q[32];
  uint32_t m;
  q = headrd(st->ref, q + 33, end, &m);
  if (!q) return -1;
  *p = q;
  return 0;
}

// Word writer: codes packed most significant bit first into 32-bit little-endian words.
// c counts the free low bits of the accumulator.
namespace {
struct wordwr {
  uint64_t acc;
  int c;
  unsigned char *p;
};

// k is 1..32 bits.
void wput(wordwr *w, int k, uint32_t v) {
  if (w->c > 31) {
    w->c -= k;
  } else {
    ansst32(w->p, (uint32_t)(w->acc >> 32));
    w->p += 4;
    w->acc <<= 32;
    w->c += 32 - k;
  }
  w->acc |= (uint64_t)v << w->c;
}

// Elias gamma of v >= 1.
void wgamma(wordwr *w, uint32_t v) {
  int nb = 31 - __builtin_clz(v);
  if (nb) wput(w, nb, 0);
  wput(w, nb + 1, v);
}

unsigned char *wend(wordwr *w) {
  if (w->c < 64) {
    ansst32(w->p, (uint32_t)(w->acc >> 32));
    w->p += 4;
  }
  if (w->c < 32) {
    ansst32(w->p, (uint32_t)w->acc);
    w->p += 4;
  }
  return w->p;
}

uint32_t zigzag(int32_t d) { return ((uint32_t)d << 1) ^ (uint32_t)(d >> 31); }
uint32_t unzigzag(uint32_t z) { return (z >> 1) ^ (0u - (z & 1)); }

// Word reader: fetches a word only when its bits are needed, so that it ends just
// after the last word of the code and never reads ahead of it. win holds `valid`
// bits at its top and zeros below them. A word past end is not read: the reader marks
// itself cut and goes on with zero bits, which end every code loop.
struct wordrd {
  uint64_t win;
  int valid;
  const unsigned char *p;
  const unsigned char *end;
  bool cut;
};

void rfetch(wordrd *r) {
  if (r->end - r->p < 4) {
    r->cut = true;
    r->valid += 32;
    return;
  }
  r->win |= (uint64_t)ansld32(r->p) << (32 - r->valid);
  r->p += 4;
  r->valid += 32;
}

// k is 1..32 bits.
uint32_t rget(wordrd *r, int k) {
  if (r->valid < k) rfetch(r);
  uint32_t v = (uint32_t)(r->win >> (64 - k));
  r->win <<= k;
  r->valid -= k;
  return v;
}

// Elias gamma; false when the code is longer than a 32-bit value allows.
bool rgamma(wordrd *r, uint32_t *v) {
  int zeros = 0;
  while (r->win == 0) {
    zeros += r->valid;
    if (zeros >= 32) return false;
    r->valid = 0;
    rfetch(r);
  }
  int lz = __builtin_clzll(r->win);
  zeros += lz;
  if (zeros >= 32) return false;
  r->win <<= lz;
  r->valid -= lz;
  *v = rget(r, zeros + 1);
  return true;
}
}  // namespace

unsigned char *headwr(const uint32_t *t, unsigned char *out, int n) {
  wordwr w{(uint64_t)(uint32_t)(n - 1) << 56, 56, out};
  for (int i = 0; i < n; i++) wgamma(&w, t[i] + 1);
  return wend(&w);
}

const unsigned char *headrd(uint32_t *t, const unsigned char *in, const unsigned char *end, uint32_t *m) {
  wordrd r{0, 0, in, end, false};
  uint32_t n1 = rget(&r, 8);
  int n = (int)n1 + 1;
  for (int i = 0; i < n; i++) {
    uint32_t g;
    if (!rgamma(&r, &g)) return nullptr;
    t[i] = g - 1;
  }
  if (r.cut) return nullptr;
  for (int i = n; i < 256; i++) t[i] = 0;
  *m = n1;
  return r.p;
}

unsigned char *ansheadwr(anxstate *st, const uint32_t *f, unsigned char *out, int n) {
  wordwr w{0, 64, out};
  wgamma(&w, zigzag((n - 1) - (int32_t)st->lastn) + 1);
  int32_t d[256];
  int nz = 0;
  for (int i = 0; i < n; i++) {
    d[i] = (int32_t)(f[i] - st->ref[i]);
    nz += d[i] != 0;
  }
  if (nz > 0 && 10 * n / nz <= 24) {
    wgamma(&w, 1);
    for (int i = 0; i < n; i++) wgamma(&w, zigzag(d[i]) + 1);
  } else {
    wgamma(&w, 2);
    uint32_t r = 0;
    for (int i = 0; i < n; i++) {
      if (d[i] == 0) {
        r++;
        continue;
      }
      if (r) {
        wgamma(&w, 1);
        wgamma(&w, r);
        r = 0;
      }
      wgamma(&w, zigzag(d[i]) + 1);
    }
    if (r) {
      wgamma(&w, 1);
      wgamma(&w, r);
    }
  }
  st->lastn = (uint32_t)(n - 1);
  for (int i = 0; i < n; i++) st->ref[i] = f[i];
  return wend(&w);
}

const unsigned char *ansheadrd(anxstate *st, uint16_t *table, const unsigned char *in, const unsigned char *end,
                               int *n) {
  // The table this block is coded with must be whole before any slot is built from it.
  if (st->lastn > 255) return nullptr;
  int nn = (int)st->lastn + 1;
  uint64_t sum = 0;
  for (int i = 0; i < nn; i++) sum += st->ref[i];
  if (sum != 2048) return nullptr;
  for (int i = 0; i < nn; i++) table[2 * i] = (uint16_t)st->ref[i];
  *n = nn;

  wordrd r{0, 0, in, end, false};
  uint32_t g;
  if (!rgamma(&r, &g)) return nullptr;
  st->lastn -= unzigzag(g - 1);
  uint32_t mode;
  if (!rgamma(&r, &mode)) return nullptr;
  if (mode == 1) {
    for (int i = 0; i < nn; i++) {
      if (!rgamma(&r, &g)) return nullptr;
      st->ref[i] -= unzigzag(g - 1);
    }
  } else {
    int i = 0;
    while (i < nn) {
      if (!rgamma(&r, &g)) return nullptr;
      if (g != 1) {
        st->ref[i++] -= unzigzag(g - 1);
        continue;
      }
      uint32_t run;
      if (!rgamma(&r, &run)) return nullptr;
      if (run > (uint32_t)(nn - i)) return nullptr;
      i += (int)run;
    }
  }
  return r.cut ? nullptr : r.p;
}
