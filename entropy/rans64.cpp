/*
 * Codes bytes by rANS with two 64-bit states, working from the last byte to the first so that the
 * decoder can read forwards. ransbcompress takes the scaled frequencies and the header from
 * tanshead, builds one entry per symbol, writes the words down from the end of the bound and moves
 * them next to the states. ransbdecompress reads that header, fills a table of 4096 slots and
 * undoes the steps in reverse order. Between symbols both sides keep a state in 2^31..2^63 - 1,
 * which is why one 32-bit word per step is enough.
 */
#include "rans64.h"

#include <cstring>

#include "ans.h"
#include "head_brisal.h"
#include "tans.h"

namespace {
enum { TBITS = 12, TOTAL = 1 << TBITS };
const uint64_t RL = 1ull << 31;

uint64_t mulhi(uint64_t a, uint64_t b) { return (uint64_t)(((unsigned __int128)a * b) >> 64); }

// A symbol of frequency 1 costs 12 bits, hence 1.5 bytes per input byte; the rest is for the
// header and the states.
size_t ransbound(int len) { return (size_t)len * 3 / 2 + 600; }
}  // namespace

void rans_make_encode_table(const uint16_t *f, int n, rans64sym *sy) {
  unsigned cum = 0;
  for (int s = 0; s < n; s++) {
    unsigned fs = f[s];
    rans64sym &e = sy[s];
    // 2^51 is 2^31 / 4096 * 2^32: from a state below f * 2^51 the coded state stays under 2^63.
    e.xmax = (uint64_t)fs << 51;
    e.cf = (uint16_t)(TOTAL - fs);
    e.bias = (uint16_t)cum;
    if (fs <= 1) {
      // x * (2^64 - 1) >> 64 is x - 1; the bias makes up for it.
      e.reciprocal = ~0ull;
      e.shift = 0;
      e.bias = (uint16_t)(cum + TOTAL - 1);
    } else {
      // The reciprocal is 2^(64 + c) / f rounded up, divided in two steps because the numerator
      // exceeds 64 bits. For f = 3, c is 1 and the reciprocal 0xAAAAAAAAAAAAAAAB, so x = 7 gives 4
      // >> 1 = 2.
      unsigned c = 0;
      while ((1u << (c + 1)) < fs) c++;  // ceil(log2 f) - 1
      uint64_t num = 1ull << (32 + c);
      uint64_t q = num / fs, r = num % fs;
      e.reciprocal = (q << 32) + ((r << 32) + fs - 1) / fs;
      e.shift = (uint16_t)c;
    }
    cum += fs;
  }
}

void rans_make_decode_table(const uint16_t *f, int n, rans64dent *t) {
  unsigned cum = 0;
  for (int s = 0; s < n; s++) {
    for (unsigned k = 0; k < f[s]; k++) t[cum + k] = {f[s], (uint16_t)cum, (uint8_t)s};
    cum += f[s];
  }
}

int rans_encode_int2(const unsigned char *in, int len, const rans64sym *sy, unsigned char **w,
                     const unsigned char *lo, uint64_t *st) {
  unsigned char *p = *w;
  bool full = false;
  auto enc = [sy, &p, lo, &full](uint64_t v, unsigned s) {
    const rans64sym &e = sy[s];
    if (v >= e.xmax) {
      if (p - lo < 4) {
        full = true;
        return v;
      }
      p -= 4;
      ansst32(p, (uint32_t)v);
      v >>= 32;
    }
    // Equals (v / f) * 4096 + v % f + cum, since v % f is v - (v / f) * f.
    return v + e.bias + (mulhi(v, e.reciprocal) >> e.shift) * e.cf;
  };
  // State q mod 2 codes position q; the states stay in registers.
  uint64_t x0 = RL, x1 = RL;
  int q = len - 1;
  if (len & 1) x0 = enc(x0, in[q--]);
  for (; q >= 1 && !full; q -= 2) {
    x1 = enc(x1, in[q]);
    x0 = enc(x0, in[q - 1]);
  }
  if (full) return -1;
  st[0] = x0;
  st[1] = x1;
  *w = p;
  return 0;
}

int rans_decode_int2(const unsigned char **pp, const unsigned char *end, const rans64dent *t, uint64_t *st,
                     unsigned char *out, int len) {
  uint64_t x0 = st[0], x1 = st[1];
  if (x0 < RL || x0 >> 63 || x1 < RL || x1 >> 63) return -1;
  const unsigned char *p = *pp;
  bool shortin = false;
  auto dec = [t, &p, end, &shortin](uint64_t v, unsigned char *o) {
    unsigned slot = (unsigned)v & (TOTAL - 1);
    const rans64dent &e = t[slot];
    *o = e.sym;
    v = e.f * (v >> TBITS) + slot - e.cum;
    if (v < RL) {
      if (end - p < 4) {
        shortin = true;
        return RL;
      }
      v = v << 32 | ansld32(p);
      p += 4;
    }
    return v;
  };
  int q = 0;
  for (; q + 2 <= len && !shortin; q += 2) {
    x0 = dec(x0, out + q);
    x1 = dec(x1, out + q + 1);
  }
  if (q < len && !shortin) x0 = dec(x0, out + q);
  *pp = p;
  // Both states are back where the encoder started.
  return !shortin && x0 == RL && x1 == RL ? 0 : -1;
}

int ransbcompress(const unsigned char *in, int len, unsigned char *out) {
  if (len <= 0) return 0;
  uint16_t f[256];
  int n;
  unsigned char *h = tanshead(in, len, f, &n, out);
  rans64sym sy[256];
  rans_make_encode_table(f, n, sy);
  unsigned char *end = out + ransbound(len), *w = end;
  uint64_t st[2];
  // The words stop at h + 16, which keeps room for the two states that are known only after the
  // last step.
  if (rans_encode_int2(in, len, sy, &w, h + 16, st)) return 0;
  ansst64(h, st[0]);
  ansst64(h + 8, st[1]);
  std::memmove(h + 16, w, (size_t)(end - w));
  return (int)(h + 16 + (end - w) - out);
}

int ransbdecompress(const unsigned char *in, int outlen, unsigned char *out) {
  if (outlen <= 0) return 0;
  uint16_t f[256];
  int n;
  const unsigned char *p = headrdx(f, in, &n);
  // Checked before the table is filled, as a larger sum would run past its 4096 entries.
  if (!p || cbsum(f, n) != TOTAL) return -1;
  rans64dent *t = new rans64dent[TOTAL];
  rans_make_decode_table(f, n, t);
  uint64_t st[2] = {ansld64(p), ansld64(p + 8)};
  p += 16;
  // The coded length is not known here; a symbol reads at most one word, so 4 bytes per output
  // byte bound the reading.
  int r = rans_decode_int2(&p, p + 4 * (size_t)outlen, t, st, out, outlen);
  delete[] t;
  return r ? -1 : (int)(p - in);
}
