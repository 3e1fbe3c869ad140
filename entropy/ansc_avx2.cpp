// Built with AVX2 target flags (see kernels.cmake).
#include "ansc_avx2.h"

#include <immintrin.h>

#include "ansc.h"

namespace {
// One lane's symbol fields; eight entries loaded and transposed give four field vectors.
struct vsym {
  uint32_t rcp;
  uint32_t thr;    // (f << 20) - 1: a state above it renormalises
  uint32_t bc;     // bias | (2048 - f) << 16
  uint32_t shift;  // per-lane shift of the AVX2 variable shift
};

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

// Entries a (lanes 0..3) and b (lanes 4..7) side by side.
inline __m256i two(const vsym *vt, unsigned a, unsigned b) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128((const __m128i *)&vt[a])),
                                 _mm_load_si128((const __m128i *)&vt[b]), 1);
}

unsigned char *blk(void *states, const unsigned char *in, int len, const uint32_t *f, int n, unsigned char *w,
                   unsigned char *lo) {
  anxsym sy[256];
  anssyms(f, n, sy);
  uint32_t *x = (uint32_t *)states;
  // At most one word per symbol; the group stores of 8 bytes stay above lo as well.
  if (w - lo < 2 * (long)len) return ansblkchk(x, in, len, sy, w, lo);
  alignas(16) vsym vt[256];
  for (int i = 0; i < n; i++) vt[i] = {sy[i].reciprocal, (f[i] << 20) - 1, sy[i].bias | (uint32_t)sy[i].cf << 16, sy[i].shift};

  int groups = len >> 3;
  for (int q = len - 1; q >= groups * 8; q--) x[q & 7] = enc1(x[q & 7], &sy[in[q]], &w);
  // Lane j codes position 8g + 7 - j, decoder state 7 - j.
  const __m256i rev = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  __m256i v = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i *)x), rev);
  const __m256i lo16 = _mm256_set1_epi32(0xffff);
  for (int g = groups - 1; g >= 0; g--) {
    const unsigned char *p = in + 8 * g;
    __m256i e0 = two(vt, p[7], p[3]), e1 = two(vt, p[6], p[2]), e2 = two(vt, p[5], p[1]), e3 = two(vt, p[4], p[0]);
    __m256i t0 = _mm256_unpacklo_epi32(e0, e1), t1 = _mm256_unpacklo_epi32(e2, e3);
    __m256i t2 = _mm256_unpackhi_epi32(e0, e1), t3 = _mm256_unpackhi_epi32(e2, e3);
    __m256i rcp = _mm256_unpacklo_epi64(t0, t1), thr = _mm256_unpackhi_epi64(t0, t1);
    __m256i bc = _mm256_unpacklo_epi64(t2, t3), sh = _mm256_unpackhi_epi64(t2, t3);

    __m256i c = _mm256_cmpgt_epi32(v, thr);  // states stay below 2^31: a signed compare
    int m = _mm256_movemask_ps(_mm256_castsi256_ps(c));
    __m256i ctl = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128((const __m128i *)etab.shuf[m & 15])),
                                          _mm_load_si128((const __m128i *)etab.shuf[m >> 4]), 1);
    __m256i s = _mm256_shuffle_epi8(v, ctl);
    _mm_storel_epi64((__m128i *)(w - 8), _mm256_castsi256_si128(s));
    w -= etab.adv[m & 15];
    _mm_storel_epi64((__m128i *)(w - 8), _mm256_extracti128_si256(s, 1));
    w -= etab.adv[m >> 4];
    v = _mm256_blendv_epi8(v, _mm256_srli_epi32(v, 16), c);

    __m256i pe = _mm256_mul_epu32(v, rcp);
    __m256i po = _mm256_mul_epu32(_mm256_srli_epi64(v, 32), _mm256_srli_epi64(rcp, 32));
    __m256i hi = _mm256_blend_epi32(_mm256_srli_epi64(pe, 32), po, 0xaa);
    __m256i q = _mm256_srlv_epi32(hi, sh);
    v = _mm256_add_epi32(_mm256_add_epi32(v, _mm256_and_si256(bc, lo16)),
                         _mm256_mullo_epi32(q, _mm256_srli_epi32(bc, 16)));
  }
  _mm256_storeu_si256((__m256i *)x, _mm256_permutevar8x32_epi32(v, rev));
  return w;
}
}  // namespace

unsigned char *ansxenc(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                       unsigned char *outend) {
  div32init();
  uint32_t x[8];
  for (int i = 0; i < 8; i++) x[i] = 0x8000;
  return ansencblocks(st, in, inlen, blocksize, out, outend, x, blk, ansput);
}
