// Built with AVX2 target flags (see kernels.cmake).
#include "ansd_avx2.h"

#include <immintrin.h>

#include "ansd.h"

namespace {
// perm[m][k]: the word that lane k takes when the lanes set in m refill (the number of set
// bits of m below bit k); adv is 2 * popcount of a 4-bit mask.
struct dectabs {
  unsigned char perm[256][8];
  unsigned char adv[16];
};

constexpr dectabs mkdec() {
  dectabs t{};
  for (int m = 0; m < 256; m++) {
    int k = 0;
    for (int l = 0; l < 8; l++) {
      t.perm[m][l] = (unsigned char)k;
      k += m >> l & 1;
    }
  }
  for (int m = 0; m < 16; m++) t.adv[m] = (unsigned char)(2 * __builtin_popcount(m));
  return t;
}
alignas(16) constexpr dectabs dtab = mkdec();

}  // namespace

const unsigned char *ansxdec(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                                 unsigned char *out) {
  if (blocklength <= 0) return in;
  const unsigned char *p = in;
  int r = ansdrun(&p, inend, blocklength, out);
  if (r) return r > 0 ? p : nullptr;
  alignas(32) uint32_t ent[2048];
  p = ansdslots(st, p, inend, ent);
  if (!p) return nullptr;
  __m256i v = _mm256_loadu_si256((const __m256i *)st->x);  // lane j is state j
  const __m256i slotmask = _mm256_set1_epi32(2047), m11 = _mm256_set1_epi32(0x7ff), l15 = _mm256_set1_epi32(0x8000);
  // Byte 0 of every lane to bytes 0..3 of its half.
  const __m256i symctl = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  // A group reads at most 16 bytes from p: the room is checked once per group, and the
  // groups that follow a short room go through the checked rest.
  int groups = blocklength >> 3, g = 0;
  for (; g < groups && inend - p >= 16; g++) {
    __m256i e = _mm256_i32gather_epi32((const int *)ent, _mm256_and_si256(v, slotmask), 4);
    __m256i s = _mm256_shuffle_epi8(e, symctl);
    _mm_storel_epi64((__m128i *)(out + 8 * g),
                     _mm_unpacklo_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1)));
    __m256i xn = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 11), _mm256_srli_epi32(e, 20)),
                                  _mm256_and_si256(_mm256_srli_epi32(e, 8), m11));
    __m256i c = _mm256_cmpgt_epi32(l15, xn);
    int m = _mm256_movemask_ps(_mm256_castsi256_ps(c));
    __m256i words = _mm256_cvtepu16_epi32(_mm_loadu_si128((const __m128i *)p));
    __m256i idx = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)dtab.perm[m]));
    __m256i w = _mm256_permutevar8x32_epi32(words, idx);
    v = _mm256_blendv_epi8(xn, _mm256_or_si256(_mm256_slli_epi32(xn, 16), w), c);
    p += dtab.adv[m & 15] + dtab.adv[m >> 4];
  }
  _mm256_storeu_si256((__m256i *)st->x, v);
  return ansdrest(st->x, ent, p, inend, out + 8 * g, blocklength - 8 * g);
}
