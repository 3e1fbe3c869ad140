// Built with AVX2 target flags (see kernels.cmake).
#include "ansd_avx2.h"

#include <immintrin.h>

#include "ansd.h"

namespace {
// Entry m spreads the next 16-bit words over the lanes set in m, lowest lane first, each
// zero-extended to 32 bits: byte indices into 16 stream bytes present in both halves, the
// upper half starting after the words of the lower one.
struct dectabs {
  unsigned char shuf[256][32];
};

constexpr dectabs mkdec() {
  dectabs t{};
  for (int m = 0; m < 256; m++) {
    for (int b = 0; b < 32; b++) t.shuf[m][b] = 0x80;
    int k = 0;
    for (int l = 0; l < 8; l++)
      if (m >> l & 1) {
        t.shuf[m][4 * l] = (unsigned char)(2 * k);
        t.shuf[m][4 * l + 1] = (unsigned char)(2 * k + 1);
        k++;
      }
  }
  return t;
}
alignas(32) constexpr dectabs dtab = mkdec();

// Zen 2 gathers are slow: the eight entries come in by scalar loads.
inline __m256i fetch8(const uint32_t *ent, __m256i s) {
  __m128i a = _mm256_castsi256_si128(s), b = _mm256_extracti128_si256(s, 1);
  __m128i lo = _mm_cvtsi32_si128((int)ent[_mm_cvtsi128_si32(a)]);
  __m128i hi = _mm_cvtsi32_si128((int)ent[_mm_cvtsi128_si32(b)]);
  lo = _mm_insert_epi32(lo, (int)ent[_mm_extract_epi32(a, 1)], 1);
  hi = _mm_insert_epi32(hi, (int)ent[_mm_extract_epi32(b, 1)], 1);
  lo = _mm_insert_epi32(lo, (int)ent[_mm_extract_epi32(a, 2)], 2);
  hi = _mm_insert_epi32(hi, (int)ent[_mm_extract_epi32(b, 2)], 2);
  lo = _mm_insert_epi32(lo, (int)ent[_mm_extract_epi32(a, 3)], 3);
  hi = _mm_insert_epi32(hi, (int)ent[_mm_extract_epi32(b, 3)], 3);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

}  // namespace

const unsigned char *ansxdec(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                                 unsigned char *out) {
  if (blocklength <= 0) return in;
  const unsigned char *p = in;
  int r = ansdrun(&p, inend, blocklength, out);
  if (r) return r > 0 ? p : nullptr;
  alignas(32) uint32_t ent[ANS_SLOTS];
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
    __m256i e = fetch8(ent, _mm256_and_si256(v, slotmask));
    __m256i s = _mm256_shuffle_epi8(e, symctl);
    _mm_storel_epi64((__m128i *)(out + 8 * g),
                     _mm_unpacklo_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1)));
    __m256i xn = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 11), _mm256_srli_epi32(e, 20)),
                                  _mm256_and_si256(_mm256_srli_epi32(e, 8), m11));
    // xn is below 2^31: the sign of xn - 2^15 marks the lanes that take a word.
    __m256i c = _mm256_sub_epi32(xn, l15);
    int m = _mm256_movemask_ps(_mm256_castsi256_ps(c));
    __m256i words = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)p));
    __m256i w = _mm256_shuffle_epi8(words, _mm256_load_si256((const __m256i *)dtab.shuf[m]));
    v = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(xn),
                                             _mm256_castsi256_ps(_mm256_or_si256(_mm256_slli_epi32(xn, 16), w)),
                                             _mm256_castsi256_ps(c)));
    p += 2 * __builtin_popcount(m);
  }
  _mm256_storeu_si256((__m256i *)st->x, v);
  return ansdrest(st->x, ent, p, inend, out + 8 * g, blocklength - 8 * g);
}
