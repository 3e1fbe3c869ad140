#pragma once
// Pieces the VexaANX vector kernels share. Included only by the kernel sources, each
// built with its own target flags (SSE4.1 or more): everything here has internal
// linkage, so every build keeps its own copy compiled for its own instructions.
#include <immintrin.h>

#include <cstdint>

#include "ans.h"
#include "ansc.h"

namespace {

// Entry m gathers the low halves of the lanes set in m (of four) into the top of 8 bytes,
// the lowest lane highest (the order in which the portable encoder writes them); adv is
// 2 * popcount.
struct enctabs {
  unsigned char shuf[16][16];
  unsigned char adv[16];
};

constexpr enctabs mkenc() {
  enctabs t{};
  for (int m = 0; m < 16; m++) {
    for (int b = 0; b < 16; b++) t.shuf[m][b] = 0x80;
    int k = 0;
    for (int l = 0; l < 4; l++)
      if (m >> l & 1) {
        int at = 6 - 2 * k++;
        t.shuf[m][at] = (unsigned char)(4 * l);
        t.shuf[m][at + 1] = (unsigned char)(4 * l + 1);
      }
    t.adv[m] = (unsigned char)(2 * k);
  }
  return t;
}
alignas(16) constexpr enctabs etab = mkenc();

// The portable rule for one position, room known (the word is stored at w - 2 either way).
inline uint32_t enc1(uint32_t v, const anxsym *e, unsigned char **w) {
  uint32_t r = v >= (uint32_t)(2048 - e->cf) << 20;
  ansst16(*w - 2, (uint16_t)v);
  *w -= 2 * r;
  v >>= 16 * r;
  return v + e->bias + (uint32_t)((((uint64_t)v * e->reciprocal) >> 32) >> e->shift) * e->cf;
}

inline void transpose(__m128i a, __m128i b, __m128i c, __m128i d, __m128i *r0, __m128i *r1, __m128i *r2,
                      __m128i *r3) {
  __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
  __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
  *r0 = _mm_unpacklo_epi64(t0, t1);
  *r1 = _mm_unpackhi_epi64(t0, t1);
  *r2 = _mm_unpacklo_epi64(t2, t3);
  *r3 = _mm_unpackhi_epi64(t2, t3);
}

// Entry m spreads consecutive 16-bit words over the lanes set in m, lowest lane first,
// each zero-extended to 32 bits; adv is 2 * popcount.
struct dectabs {
  unsigned char shuf[16][16];
  unsigned char adv[16];
};

constexpr dectabs mkdec() {
  dectabs t{};
  for (int m = 0; m < 16; m++) {
    for (int b = 0; b < 16; b++) t.shuf[m][b] = 0x80;
    int k = 0;
    for (int l = 0; l < 4; l++)
      if (m >> l & 1) {
        t.shuf[m][4 * l] = (unsigned char)(2 * k);
        t.shuf[m][4 * l + 1] = (unsigned char)(2 * k + 1);
        k++;
      }
    t.adv[m] = (unsigned char)(2 * k);
  }
  return t;
}
alignas(16) constexpr dectabs dtab = mkdec();

// The entries of four slots by scalar loads: gathers are slow on some processors (Zen 2).
inline __m128i fetch4(const uint32_t *ent, __m128i x) {
  __m128i s = _mm_and_si128(x, _mm_set1_epi32(2047));
  __m128i e = _mm_cvtsi32_si128((int)ent[(uint32_t)_mm_cvtsi128_si32(s)]);
  e = _mm_insert_epi32(e, (int)ent[(uint32_t)_mm_extract_epi32(s, 1)], 1);
  e = _mm_insert_epi32(e, (int)ent[(uint32_t)_mm_extract_epi32(s, 2)], 2);
  return _mm_insert_epi32(e, (int)ent[(uint32_t)_mm_extract_epi32(s, 3)], 3);
}

}  // namespace
