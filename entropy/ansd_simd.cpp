// Built once per target (see kernels.cmake): ANSD_SIMD_NAME names the build's kernel.
#include "ansd_simd.h"

#include <immintrin.h>

#include "ansd.h"
#include "ansvec.h"

#ifndef ANSD_SIMD_NAME
#define ANSD_SIMD_NAME anssdec
#endif

namespace {


// Four lanes: x = (x >> 11) * f + slot - cum, then the lanes below 2^15 shift in the next
// words in lane order.
inline __m128i dec4(__m128i x, __m128i e, const unsigned char **p) {
  __m128i xn = _mm_add_epi32(_mm_mullo_epi32(_mm_srli_epi32(x, 11), _mm_srli_epi32(e, 20)),
                             _mm_and_si128(_mm_srli_epi32(e, 8), _mm_set1_epi32(0x7ff)));
  __m128i c = _mm_cmplt_epi32(xn, _mm_set1_epi32(0x8000));
  int m = _mm_movemask_ps(_mm_castsi128_ps(c));
  __m128i w = _mm_shuffle_epi8(_mm_loadl_epi64((const __m128i *)*p), _mm_load_si128((const __m128i *)dtab.shuf[m]));
  *p += dtab.adv[m];
  return _mm_blendv_epi8(xn, _mm_or_si128(_mm_slli_epi32(xn, 16), w), c);
}
}  // namespace

const unsigned char *ANSD_SIMD_NAME(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                                 unsigned char *out) {
  if (blocklength <= 0) return in;
  const unsigned char *p = in;
  int r = ansdrun(&p, inend, blocklength, out);
  if (r) return r > 0 ? p : nullptr;
  alignas(16) uint32_t ent[ANS_SLOTS];
  p = ansdslots(st, p, inend, ent);
  if (!p) return nullptr;
  __m128i xa = _mm_loadu_si128((const __m128i *)st->x);  // states 0..3
  __m128i xb = _mm_loadu_si128((const __m128i *)(st->x + 4));
  const __m128i lo8 = _mm_set1_epi32(0xff);
  // A group reads at most 16 bytes from p: the room is checked once per group, and the
  // groups that follow a short room go through the checked rest.
  int groups = blocklength >> 3, g = 0;
  for (; g < groups && inend - p >= 16; g++) {
    __m128i ea = fetch4(ent, xa), eb = fetch4(ent, xb);
    __m128i sym = _mm_packus_epi32(_mm_and_si128(ea, lo8), _mm_and_si128(eb, lo8));
    _mm_storel_epi64((__m128i *)(out + 8 * g), _mm_packus_epi16(sym, sym));
    xa = dec4(xa, ea, &p);
    xb = dec4(xb, eb, &p);
  }
  _mm_storeu_si128((__m128i *)st->x, xa);
  _mm_storeu_si128((__m128i *)(st->x + 4), xb);
  return ansdrest(st->x, ent, p, inend, out + 8 * g, blocklength - 8 * g);
}
