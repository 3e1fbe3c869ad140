/*
 * Turns integer arrays into deltas or zigzag codes and back, and measures the bits the results
 * need. The forward functions start from s and OR their outputs together, since the OR is as wide
 * as the widest output. The inverses work in place with s as the running value, so an array can be
 * decoded in pieces by passing on the last value. Sums and differences are unsigned and wrap, so
 * falling input also survives the round trip. The splits at the end carry nothing between
 * elements.
 */
#include "bitutil.h"

namespace {
// __builtin_clz is undefined for 0, so 0 is answered apart. 5 has 29 leading zeros, which gives 3.
inline unsigned bsr32(uint32_t v) { return v ? 32 - (unsigned)__builtin_clz(v) : 0; }
inline unsigned bsr64(uint64_t v) { return v ? 64 - (unsigned)__builtin_clzll(v) : 0; }
// Unsigned forms of the arithmetic-shift zigzag, free of signed overflow.
inline uint32_t zz32(uint32_t d) { return (d << 1) ^ (0u - (d >> 31)); }
// The low bit is the sign: 3 becomes 1 xor all ones, which is -2, and 6 becomes 3.
inline uint32_t unzz32(uint32_t z) { return (z >> 1) ^ (0u - (z & 1)); }
inline uint64_t zz64(uint64_t d) { return (d << 1) ^ (0ull - (d >> 63)); }
inline uint64_t unzz64(uint64_t z) { return (z >> 1) ^ (0ull - (z & 1)); }
}  // namespace

// With s = 9 and increment 1, the input 10, 12, 15 gives 0, 1, 2, whose OR is 3, so 2 is returned.
// A step smaller than increment wraps and makes the width 32.
unsigned bitdelta32(const uint32_t *in, unsigned n, uint32_t *out, uint32_t s, uint32_t increment) {
  uint32_t o = 0;
  unsigned i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t d0 = in[i] - s - increment, d1 = in[i + 1] - in[i] - increment;
    uint32_t d2 = in[i + 2] - in[i + 1] - increment, d3 = in[i + 3] - in[i + 2] - increment;
    out[i] = d0;
    out[i + 1] = d1;
    out[i + 2] = d2;
    out[i + 3] = d3;
    o |= d0 | d1 | d2 | d3;
    // s is read back from in after out was written, so the two arrays must not overlap.
    s = in[i + 3];
  }
  for (; i < n; i++) {
    uint32_t d = in[i] - s - increment;
    out[i] = d;
    o |= d;
    s = in[i];
  }
  return bsr32(o);
}

unsigned bitdelta64(const uint64_t *in, unsigned n, uint64_t *out, uint64_t s, uint64_t increment) {
  uint64_t o = 0;
  for (unsigned i = 0; i < n; i++) {
    uint64_t d = in[i] - s - increment;
    out[i] = d;
    o |= d;
    s = in[i];
  }
  return bsr64(o);
}

unsigned bit32(const uint32_t *in, unsigned n) {
  uint32_t o = 0;
  unsigned i = 0;
  for (; i + 4 <= n; i += 4) o |= in[i] | in[i + 1] | in[i + 2] | in[i + 3];
  for (; i < n; i++) o |= in[i];
  return bsr32(o);
}

// For input that never falls below s or decreases, the last difference is the largest, so one
// element is enough. The test on n keeps in[n - 1] from being read when the array is empty.
unsigned bitf32(const uint32_t *in, unsigned n, uint32_t s) { return n ? bsr32(in[n - 1] - s) : 0; }

// Strictly increasing input has risen by at least n at its end, and only the excess counts: 10,
// 12, 15 after 9 gives 15 - 9 - 3 = 3, so 2 bits.
unsigned bitf132(const uint32_t *in, unsigned n, uint32_t s) { return n ? bsr32(in[n - 1] - s - n) : 0; }

namespace {
unsigned bitmax32(const uint32_t *in, unsigned n) {
  uint32_t m = 0;
  for (unsigned i = 0; i < n; i++)
    if (in[i] > m) m = in[i];
  return bsr32(m);
}
}  // namespace

unsigned bitfm32(const uint32_t *in, unsigned n, uint32_t *out) {
  *out = 0;
  return bitmax32(in, n);
}

unsigned bitf1m32(const uint32_t *in, unsigned n, uint32_t *out) {
  *out = 0;
  return bitmax32(in, n);
}

namespace {
// The same deltas as bitdelta32, ORed without being stored, so a width can be had before choosing
// a coding.
uint32_t ordelta32(const uint32_t *in, unsigned n, uint32_t s, uint32_t increment) {
  uint32_t o = 0;
  unsigned i = 0;
  for (; i + 4 <= n; i += 4) {
    o |= (in[i] - s - increment) | (in[i + 1] - in[i] - increment) | (in[i + 2] - in[i + 1] - increment) |
         (in[i + 3] - in[i + 2] - increment);
    s = in[i + 3];
  }
  for (; i < n; i++) {
    o |= in[i] - s - increment;
    s = in[i];
  }
  return o;
}
}  // namespace

unsigned bitd32(const uint32_t *in, unsigned n, uint32_t s) { return bsr32(ordelta32(in, n, s, 0)); }

unsigned bitd132(const uint32_t *in, unsigned n, uint32_t s) { return bsr32(ordelta32(in, n, s, 1)); }

uint32_t *bitund32(uint32_t *p, unsigned n, uint32_t s) {
  bitundx32(p, n, s, 0);
  return p + n;
}

uint64_t *bitund64(uint64_t *p, unsigned n, uint64_t s) {
  bitundx64(p, n, s, 0);
  return p + n;
}

uint32_t bitund132(uint32_t *p, unsigned n, uint32_t s) { return bitundx32(p, n, s, 1); }

// Each p[i] is read as a delta before the sum replaces it: 0, 1, 2 with s = 9 and increment 1
// becomes 10, 12, 15. An empty array returns s unchanged.
uint32_t bitundx32(uint32_t *p, unsigned n, uint32_t s, uint32_t increment) {
  unsigned i = 0;
  for (; i + 4 <= n; i += 4) {
    p[i] = s += p[i] + increment;
    p[i + 1] = s += p[i + 1] + increment;
    p[i + 2] = s += p[i + 2] + increment;
    p[i + 3] = s += p[i + 3] + increment;
  }
  for (; i < n; i++) p[i] = s += p[i] + increment;
  return s;
}

uint64_t bitundx64(uint64_t *p, unsigned n, uint64_t s, uint64_t increment) {
  for (unsigned i = 0; i < n; i++) p[i] = s += p[i] + increment;
  return s;
}

unsigned bitz32(const uint32_t *in, unsigned n, uint32_t s) {
  uint32_t o = 0;
  unsigned i = 0;
  for (; i + 4 <= n; i += 4) {
    o |= zz32(in[i] - s) | zz32(in[i + 1] - in[i]) | zz32(in[i + 2] - in[i + 1]) | zz32(in[i + 3] - in[i + 2]);
    s = in[i + 3];
  }
  for (; i < n; i++) {
    o |= zz32(in[i] - s);
    s = in[i];
  }
  return bsr32(o);
}

// With s = 10, the input 8, 11 has deltas -2 and 3, stored as 3 and 6; their OR is 7, so 3 is
// returned.
unsigned bitzigzag32(const uint32_t *in, unsigned n, uint32_t *out, uint32_t s) {
  uint32_t o = 0;
  unsigned i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t z0 = zz32(in[i] - s), z1 = zz32(in[i + 1] - in[i]);
    uint32_t z2 = zz32(in[i + 2] - in[i + 1]), z3 = zz32(in[i + 3] - in[i + 2]);
    out[i] = z0;
    out[i + 1] = z1;
    out[i + 2] = z2;
    out[i + 3] = z3;
    o |= z0 | z1 | z2 | z3;
    s = in[i + 3];
  }
  for (; i < n; i++) {
    uint32_t z = zz32(in[i] - s);
    out[i] = z;
    o |= z;
    s = in[i];
  }
  return bsr32(o);
}

uint32_t bitunzigzag32(uint32_t *p, unsigned n, uint32_t s) {
  unsigned i = 0;
  for (; i + 4 <= n; i += 4) {
    p[i] = s += unzz32(p[i]);
    p[i + 1] = s += unzz32(p[i + 1]);
    p[i + 2] = s += unzz32(p[i + 2]);
    p[i + 3] = s += unzz32(p[i + 3]);
  }
  for (; i < n; i++) p[i] = s += unzz32(p[i]);
  return s;
}

unsigned bitzigzag64(const uint64_t *in, unsigned n, uint64_t *out, uint64_t s) {
  uint64_t o = 0;
  for (unsigned i = 0; i < n; i++) {
    uint64_t z = zz64(in[i] - s);
    out[i] = z;
    o |= z;
    s = in[i];
  }
  return bsr64(o);
}

uint64_t bitunzigzag64(uint64_t *p, unsigned n, uint64_t s) {
  for (unsigned i = 0; i < n; i++) p[i] = s += unzz64(p[i]);
  return s;
}

void bitdouble(const uint64_t *in, unsigned n, uint32_t *high, uint64_t *low) {
  for (unsigned i = 0; i < n; i++) {
    high[i] = (uint32_t)(in[i] >> 32);
    low[i] = in[i] & 0xFFFFFFFFu;
  }
}

// The halves are joined by OR, so low[i] must stay below 2^32 or it would spill into the high
// half.
void bitundouble(const uint32_t *high, const uint64_t *low, unsigned n, uint64_t *out) {
  for (unsigned i = 0; i < n; i++) out[i] = ((uint64_t)high[i] << 32) | low[i];
}

void bitzdouble(const uint64_t *in, unsigned n, uint32_t *exponents, uint64_t *rest) {
  const uint64_t mask = (1ull << 36) - 1;
  for (unsigned i = 0; i < n; i++) {
    // The shift leaves at most 28 bits, so the cast loses nothing. Values below 1023 wrap to
    // negative ones, which zigzag keeps short: 0 becomes -1023, stored as 2045.
    exponents[i] = zz32((uint32_t)(in[i] >> 36) - 1023u);
    rest[i] = in[i] & mask;
  }
}

void bitzundouble(const uint32_t *exponents, const uint64_t *rest, unsigned n, uint64_t *out) {
  // The 32-bit sum undoes the wrap of bitzdouble: 2045 decodes to -1023, and adding 1023 gives 0
  // again.
  for (unsigned i = 0; i < n; i++) out[i] = ((uint64_t)(uint32_t)(unzz32(exponents[i]) + 1023u) << 36) | rest[i];
}

void bitfloat(const uint32_t *in, unsigned n, uint32_t *high, uint32_t *low) {
  for (unsigned i = 0; i < n; i++) {
    high[i] = in[i] >> 16;
    low[i] = in[i] & 0xFFFF;
  }
}

void bitunfloat(const uint32_t *high, const uint32_t *low, unsigned n, uint32_t *out) {
  for (unsigned i = 0; i < n; i++) out[i] = (high[i] << 16) | low[i];
}
