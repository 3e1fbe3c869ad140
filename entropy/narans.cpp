#include "narans.h"

#include <cstdint>
#include <cstring>

#include "ans.h"

namespace {
enum { TBITS = 13, TOTAL = 1 << TBITS, HALVE_AT = 8191 };
const uint32_t NL = 1u << 23;

// Frequency and start of every position's symbol, as the model stood when coding it.
uint16_t posfreq[NANS_MAXLEN], poscum[NANS_MAXLEN];

struct model {
  uint32_t cnt[256];
  uint32_t total;
  uint16_t f[256], cum[256];
};

// The coding table: the counts scaled to 8192; every count is at least 1 and the total
// at most 8192, so every symbol keeps at least one slot.
void refresh(model *m) {
  uint32_t s = 0, prev = 0;
  for (int i = 0; i < 256; i++) {
    s += m->cnt[i];
    uint32_t cur = (uint32_t)((uint64_t)s * TOTAL / m->total);
    m->f[i] = (uint16_t)(cur - prev);
    m->cum[i] = (uint16_t)prev;
    prev = cur;
  }
}

void minit(model *m) {
  for (int i = 0; i < 256; i++) m->cnt[i] = 32;
  m->total = 256 * 32;
  refresh(m);
}

// Returns 1 when the table changed.
int mupdate(model *m, unsigned s) {
  m->cnt[s]++;
  if (++m->total < HALVE_AT) return 0;
  m->total = 0;
  for (int i = 0; i < 256; i++) m->total += m->cnt[i] = (m->cnt[i] + 1) >> 1;
  refresh(m);
  return 1;
}

void slots(const model *m, uint8_t *sym) {
  for (int i = 0; i < 256; i++) std::memset(sym + m->cum[i], i, m->f[i]);
}
}  // namespace

int nansenc(const unsigned char *in, int len, unsigned char *out, unsigned char *end) {
  if (len < 0 || len > NANS_MAXLEN) return 0;
  model m;
  minit(&m);
  for (int q = 0; q < len; q++) {
    posfreq[q] = m.f[in[q]];
    poscum[q] = m.cum[in[q]];
    mupdate(&m, in[q]);
  }
  uint32_t x = NL;
  unsigned char *w = end;
  for (int q = len - 1; q >= 0; q--) {
    uint32_t f = posfreq[q];
    while (x >= f << 18) {
      if (w <= out) return 0;
      *--w = (unsigned char)x;
      x >>= 8;
    }
    x = (x / f << TBITS) + x % f + poscum[q];
  }
  if (w - out < 4) return 0;
  w -= 4;
  ansst32(w, x);
  size_t n = (size_t)(end - w);
  std::memmove(out, w, n);
  return (int)n;
}

int nansdec(const unsigned char *in, int outlen, unsigned char *out) {
  if (outlen < 0) return -1;
  model m;
  minit(&m);
  uint8_t sym[TOTAL];
  slots(&m, sym);
  uint32_t x = ansld32(in);
  const unsigned char *p = in + 4;
  if (x < NL || x >> 31) return -1;
  for (int q = 0; q < outlen; q++) {
    unsigned slot = x & (TOTAL - 1);
    unsigned s = sym[slot];
    out[q] = (unsigned char)s;
    x = m.f[s] * (x >> TBITS) + slot - m.cum[s];
    while (x < NL) x = x << 8 | *p++;
    if (mupdate(&m, s)) slots(&m, sym);
  }
  // The encoder started from the lower bound.
  return x == NL ? (int)(p - in) : -1;
}
