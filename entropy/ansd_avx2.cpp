// Built with AVX2 target flags (see kernels.cmake).
#include "ansd_avx2.h"

#include <immintrin.h>

#include "ansd.h"
#include "ansvec.h"

namespace {


// Four lanes: x = (x >> 11) * f + slot - cum; the lanes below 2^15 shift in the next words
// at *p in lane order. xn is below 2^31, so the sign of xn - 2^15 marks them.
inline __m128i dec4(__m128i x, __m128i e, const unsigned char **p) {
  __m128i xn = _mm_add_epi32(_mm_mullo_epi32(_mm_srli_epi32(x, 11), _mm_srli_epi32(e, 20)),
                             _mm_and_si128(_mm_srli_epi32(e, 8), _mm_set1_epi32(0x7ff)));
  __m128 c = _mm_castsi128_ps(_mm_sub_epi32(xn, _mm_set1_epi32(0x8000)));
  int m = _mm_movemask_ps(c);
  __m128i w = _mm_shuffle_epi8(_mm_loadl_epi64((const __m128i *)*p), _mm_load_si128((const __m128i *)dtab.shuf[m]));
  *p += dtab.adv[m];
  return _mm_castps_si128(
      _mm_blendv_ps(_mm_castsi128_ps(xn), _mm_castsi128_ps(_mm_or_si128(_mm_slli_epi32(xn, 16), w)), c));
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
  // The eight lanes run as two chains of four (states 0..3 and 4..7), so that neither waits
  // for the other's table loads; the 256-bit registers carry the states in and out and the
  // symbols of a group to one store.
  __m256i v = _mm256_loadu_si256((const __m256i *)st->x);
  __m128i xa = _mm256_castsi256_si128(v), xb = _mm256_extracti128_si256(v, 1);
  const __m256i symctl = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  // A group reads at most 16 bytes from p (8 from each half's position): the room is checked
  // once per group, and the groups that follow a short room go through the checked rest.
  int groups = blocklength >> 3, g = 0;
  for (; g < groups && inend - p >= 16; g++) {
    __m128i ea = fetch4(ent, xa), eb = fetch4(ent, xb);
    __m256i s = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(ea), eb, 1), symctl);
    _mm_storel_epi64((__m128i *)(out + 8 * g),
                     _mm_unpacklo_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1)));
    xa = dec4(xa, ea, &p);
    xb = dec4(xb, eb, &p);
  }
  _mm256_storeu_si256((__m256i *)st->x, _mm256_inserti128_si256(_mm256_castsi128_si256(xa), xb, 1));
  return ansdrest(st->x, ent, p, inend, out + 8 * g, blocklength - 8 * g);
}
