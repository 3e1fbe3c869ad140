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

const unsigned char *ansdec(anxstate *st, const unsigned char *in, int blocklength, unsigned char *out) {
  if (blocklength <= 0) return in;
  if (in[0] != 0xff) {
    if (in[0] == 0xfe) {
      std::memset(out, in[1], (size_t)blocklength);
      return in + 2;
    }
    std::memset(out, in[0], (size_t)blocklength);
    return in + 1;
  }
  ansdtab t;
  const unsigned char *p = ansdtables(st, in + 1, &t);
  if (!p) return nullptr;
  uint32_t x[8];
  std::memcpy(x, st->x, sizeof x);
  for (int q = 0; q < blocklength; q++) {
    uint32_t v = x[q & 7];
    uint32_t s = v & 2047;
    unsigned char c = t.slot[s];
    out[q] = c;
    v = (v >> 11) * t.fc[c][0] + s - t.fc[c][1];
    if (v < 0x8000) {
      v = (v << 16) | ansld16(p);
      p += 2;
    }
    x[q & 7] = v;
  }
  std::memcpy(st->x, x, sizeof x);
  return p;
}
