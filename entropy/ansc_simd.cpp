// Built once per target (see kernels.cmake): ANSC_SIMD_NAME names the build's kernel.
#include "ansc_simd.h"

#include <immintrin.h>

#include "ansc.h"
#include "ansvec.h"

#ifndef ANSC_SIMD_NAME
#define ANSC_SIMD_NAME anssenc
#endif

namespace {
// One lane's symbol fields; four entries loaded and transposed give four field vectors.
struct vsym {
  uint32_t rcp;
  uint32_t thr;  // (f << 20) - 1: a state above it renormalises
  uint32_t bc;   // bias | (2048 - f) << 16
  uint32_t mul;  // 2^(10 - shift): the per-lane shift done as a multiplication
};


#define LDV(s) _mm_load_si128((const __m128i *)&vt[s])

// Four lanes for the symbols s0..s3: renormalisation words stored below w, then the update
// x + bias + (((x * rcp) >> 32) >> shift) * (2048 - f).
inline __m128i code4(__m128i x, const vsym *vt, unsigned s0, unsigned s1, unsigned s2, unsigned s3,
                     unsigned char **w) {
  __m128i rcp, thr, bc, mul;
  transpose(LDV(s0), LDV(s1), LDV(s2), LDV(s3), &rcp, &thr, &bc, &mul);
  __m128i c = _mm_cmpgt_epi32(x, thr);  // states stay below 2^31: a signed compare
  int m = _mm_movemask_ps(_mm_castsi128_ps(c));
  _mm_storel_epi64((__m128i *)(*w - 8), _mm_shuffle_epi8(x, _mm_load_si128((const __m128i *)etab.shuf[m])));
  *w -= etab.adv[m];
  x = _mm_blendv_epi8(x, _mm_srli_epi32(x, 16), c);
  __m128i pe = _mm_mul_epu32(x, rcp);
  __m128i po = _mm_mul_epu32(_mm_srli_epi64(x, 32), _mm_srli_epi64(rcp, 32));
  __m128i qe = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(pe, 32), mul), 10);
  __m128i qo = _mm_slli_epi64(_mm_mul_epu32(_mm_srli_epi64(po, 32), _mm_srli_epi64(mul, 32)), 22);
  __m128i q = _mm_blend_epi16(qe, qo, 0xcc);
  __m128i bias = _mm_and_si128(bc, _mm_set1_epi32(0xffff));
  __m128i cf = _mm_srli_epi32(bc, 16);
  return _mm_add_epi32(_mm_add_epi32(x, bias), _mm_mullo_epi32(q, cf));
}
#undef LDV

unsigned char *blk(void *states, const unsigned char *in, int len, const uint32_t *f, int n, unsigned char *w,
                   unsigned char *lo) {
  anxsym sy[256];
  anssyms(f, n, sy);
  uint32_t *x = (uint32_t *)states;
  // At most one word per symbol; the group stores of 8 bytes stay above lo as well.
  if (w - lo < 2 * (long)len) return ansblkchk(x, in, len, sy, w, lo);
  alignas(16) vsym vt[256];
  for (int i = 0; i < n; i++)
    vt[i] = {sy[i].reciprocal, (f[i] << 20) - 1, sy[i].bias | (uint32_t)sy[i].cf << 16, 1u << (10 - sy[i].shift)};

  int groups = len >> 3;
  for (int q = len - 1; q >= groups * 8; q--) x[q & 7] = enc1(x[q & 7], &sy[in[q]], &w);
  // Lane j codes position 8g + 7 - j: lanes 0..3 hold states 7..4, lanes 4..7 states 3..0.
  __m128i xa = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i *)(x + 4)), 0x1b);
  __m128i xb = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i *)x), 0x1b);
  for (int g = groups - 1; g >= 0; g--) {
    const unsigned char *p = in + 8 * g;
    xa = code4(xa, vt, p[7], p[6], p[5], p[4], &w);
    xb = code4(xb, vt, p[3], p[2], p[1], p[0], &w);
  }
  _mm_storeu_si128((__m128i *)(x + 4), _mm_shuffle_epi32(xa, 0x1b));
  _mm_storeu_si128((__m128i *)x, _mm_shuffle_epi32(xb, 0x1b));
  return w;
}
}  // namespace

unsigned char *ANSC_SIMD_NAME(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                              unsigned char *outend) {
  div32init();
  uint32_t x[8];
  for (int i = 0; i < 8; i++) x[i] = 0x8000;
  return ansencblocks(st, in, inlen, blocksize, out, outend, x, blk, ansput);
}
