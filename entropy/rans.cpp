/*
 * Codes bytes with static rANS on a 12-bit probability scale, in two block formats: two 64-bit
 * states refilled by 32-bit words, or eight 32-bit states refilled by 16-bit words. An encoder
 * counts the block, writes the scaled widths as a header, then codes the bytes from last to first,
 * so that the decoder can run forwards. Each block holds header, final states, then words. The
 * frame functions cut the input into blocks of seg_ans bytes behind a 16-bit length; seg_ans is
 * not stored, so both directions need the same value.
 */
#include "rans.h"

#include <emmintrin.h>

#include <cstdio>
#include <cstring>

#include "ans.h"
#include "head_brisal.h"

// The benchmark's own setting wins when it is linked in.
__attribute__((weak)) int seg_ans = 32768;

namespace {
enum { TBITS = 12, TOTAL = 1 << TBITS };
// Between symbols a 64-bit state lies in [2^31, 2^63) and a 32-bit one in [2^16, 2^32). Encoder
// thresholds, decoder refills and final checks all rest on these bounds.
const uint64_t RL64 = 1ull << 31;
const uint32_t RL32 = 1u << 16;

// A symbol with one slot of 4096 costs 12 bits, hence 3/2 bytes per input byte; the 600 covers a
// header of up to 513 bytes and 32 bytes of states.
size_t blockbound(int len) { return (size_t)len * 3 / 2 + 600; }

struct dent {
  uint16_t f;
  uint16_t cum;
  uint8_t sym;
};

// Counts, scaled widths, the header at out; returns the header end (nullptr when the
// table does not fit before lim) and the widths and starts in f and cum.
unsigned char *blocktable(const unsigned char *in, int len, unsigned char *out, const unsigned char *lim,
                          uint32_t *f, uint32_t *cum) {
  count_freqs(in, len, f);
  calc_cum_freqs(f, cum);
  normalize_freqs(f, cum, TOTAL);
  // Trailing symbols with no slots are left out of the header, which therefore covers symbols
  // 0..n-1 only.
  int n = 256;
  while (n > 1 && !f[n - 1]) n--;
  if (lim - out < 1 + 2 * n) return nullptr;
  uint16_t f16[256];
  for (int s = 0; s < n; s++) f16[s] = (uint16_t)f[s];
  return headwrx(f16, n, out);
}

// Reads and checks a block's header; fills the slot table.
const unsigned char *readtable(const unsigned char *in, const unsigned char *end, dent *t) {
  // The padded copy has exactly the size that passes this test, so the recursion goes one level
  // deep.
  if (end - in < 1 + 2 * 256) {
    // Short blocks: read the header from a padded copy so that nothing beyond end is read.
    unsigned char tmp[1 + 2 * 256] = {};
    if (end <= in) return nullptr;
    std::memcpy(tmp, in, (size_t)(end - in));
    const unsigned char *p = readtable(tmp, tmp + sizeof tmp, t);
    // A header that ends inside the padding is longer than the real input and is rejected.
    if (!p || p - tmp > end - in) return nullptr;
    return in + (p - tmp);
  }
  uint16_t f[256];
  int n;
  const unsigned char *p = headrdx(f, in, &n);
  // The widths must add up to 4096: the loop below then fills every slot once and stays inside the
  // table.
  if (!p || cbsum(f, n) != TOTAL) return nullptr;
  unsigned cum = 0;
  for (int s = 0; s < n; s++) {
    for (unsigned k = 0; k < f[s]; k++) t[cum + k] = {f[s], (uint16_t)cum, (uint8_t)s};
    cum += f[s];
  }
  return p;
}

// The two conventions differ: an encoder returns the block's size, or 0 on failure, while a
// decoder returns 0 on success.
typedef int (*blockenc)(const unsigned char *, int, unsigned char *, unsigned char *);
typedef int (*blockdec)(const unsigned char *, int, unsigned char *, int);

int framecompress(const unsigned char *in, int len, unsigned char *out, blockenc enc) {
  int bs = seg_ans;
  if (bs < 1 || len < 0) return 0;
  unsigned char *p = out;
  for (int pos = 0; pos < len; pos += bs) {
    int bl = len - pos < bs ? len - pos : bs;
    // The block length is stored in 16 bits, so the room is capped at 65535 and a block that needs
    // more fails in enc.
    size_t room = blockbound(bl) < 65535 ? blockbound(bl) : 65535;
    int r = enc(in + pos, bl, p + 2, p + 2 + room);
    if (r <= 0) return 0;
    ansst16(p, (uint16_t)r);
    p += 2 + r;
  }
  return (int)(p - out);
}

// Returns the number of input bytes consumed, which is how a caller learns where the frame ends,
// or -1 once a block fails.
int framedecompress(const unsigned char *in, int outlen, unsigned char *out, blockdec dec) {
  int bs = seg_ans;
  if (bs < 1 || outlen < 0) return -1;
  const unsigned char *p = in;
  for (int pos = 0; pos < outlen; pos += bs) {
    int bl = outlen - pos < bs ? outlen - pos : bs;
    int cl = ansld16(p);
    if (dec(p + 2, cl, out + pos, bl)) return -1;
    p += 2 + cl;
  }
  return (int)(p - in);
}
}  // namespace

void count_freqs(const unsigned char *in, int len, uint32_t *freqs) {
  std::memset(freqs, 0, 256 * sizeof *freqs);
  for (int i = 0; i < len; i++) freqs[in[i]]++;
}

void calc_cum_freqs(const uint32_t *freqs, uint32_t *cum) {
  cum[0] = 0;
  for (int s = 0; s < 256; s++) cum[s + 1] = cum[s] + freqs[s];
}

// Scales the boundaries rather than the counts, so the widths sum to target exactly. Needs cum
// filled by calc_cum_freqs. With counts 1 and 9999 and target 4096, cum[1] becomes 0 and symbol 0
// would be uncodable; it takes a slot from symbol 1, giving widths 1 and 4095.
void normalize_freqs(uint32_t *freqs, uint32_t *cum, uint32_t target) {
  uint32_t total = cum[256];
  if (!total) return;
  for (int s = 1; s <= 256; s++) cum[s] = (uint32_t)((uint64_t)target * cum[s] / total);
  for (int s = 0; s < 256; s++) {
    if (!freqs[s] || cum[s + 1] != cum[s]) continue;
    uint32_t best = ~0u;
    int steal = -1;
    for (int j = 0; j < 256; j++) {
      uint32_t w = cum[j + 1] - cum[j];
      // The narrowest symbol with more than one slot gives one up, so no donor drops to zero; on a
      // tie the lowest index gives.
      if (w > 1 && w < best) best = w, steal = j;
    }
    if (steal < 0) break;
    // Moving the boundaries between the donor and s hands one slot over.
    if (steal < s)
      for (int j = steal + 1; j <= s; j++) cum[j]--;
    else
      for (int j = s + 1; j <= steal; j++) cum[j]++;
  }
  for (int s = 0; s < 256; s++) freqs[s] = cum[s + 1] - cum[s];
}

int ransr_compress(const unsigned char *in, int len, unsigned char *out, unsigned char *outend) {
  if (len < 1) return 0;
  uint32_t f[256], cum[257];
  unsigned char *h = blocktable(in, len, out, outend, f, cum);
  if (!h || outend - h < 16) return 0;
  uint64_t x[2] = {RL64, RL64};
  unsigned char *w = outend, *lo = h + 16;
  for (int q = len - 1; q >= 0; q--) {
    unsigned s = in[q];
    uint64_t v = x[q & 1];
    // The threshold is f * 2^(31 - 12 + 32), which keeps the updated state below 2^63. One word is
    // enough: after the shift the state is below 2^31, under the threshold for any f of at least
    // 1.
    if (v >= (uint64_t)f[s] << 51) {
      if (w - lo < 4) return 0;
      w -= 4;
      ansst32(w, (uint32_t)v);
      v >>= 32;
    }
    // With f = 1024, cum = 512 and v = 2^31 + 5 this gives 2^33 + 517. The decoder finds slot 517
    // and computes 1024 * 2^21 + 517 - 512, which is v again.
    x[q & 1] = (v / f[s] << TBITS) + v % f[s] + cum[s];
  }
  ansst64(h, x[0]);
  ansst64(h + 8, x[1]);
  // Closes the gap between the states and the words; the two ranges can overlap, hence memmove.
  std::memmove(lo, w, (size_t)(outend - w));
  return (int)(lo + (outend - w) - out);
}

int ransr_decompress(const unsigned char *in, int inlen, unsigned char *out, int outlen) {
  const unsigned char *end = in + inlen;
  dent *t = new dent[TOTAL];
  const unsigned char *p = readtable(in, end, t);
  int ok = p && end - p >= 16;
  uint64_t x[2] = {0, 0};
  if (ok) {
    x[0] = ansld64(p), x[1] = ansld64(p + 8);
    p += 16;
    ok = x[0] >= RL64 && x[1] >= RL64 && !(x[0] >> 63) && !(x[1] >> 63);
  }
  auto dec = [t, &p, end, &ok](uint64_t v, unsigned char *o) {
    unsigned slot = (unsigned)v & (TOTAL - 1);
    const dent &e = t[slot];
    *o = e.sym;
    v = e.f * (v >> TBITS) + slot - e.cum;
    if (v < RL64) {
      // Running out of words clears ok, which ends the loop; the value returned here no longer
      // matters.
      if (end - p < 4) {
        ok = 0;
        return RL64;
      }
      v = v << 32 | ansld32(p), p += 4;
    }
    return v;
  };
  // State q mod 2 decodes position q; the states stay in registers.
  uint64_t x0 = x[0], x1 = x[1];
  int q = 0;
  for (; ok && q + 2 <= outlen; q += 2) {
    x0 = dec(x0, out + q);
    x1 = dec(x1, out + q + 1);
  }
  if (ok && q < outlen) x0 = dec(x0, out + q);
  delete[] t;
  // Decoding undoes the encoder's steps, so an intact block ends with both states at their
  // starting value and no input left over.
  return ok && p == end && x0 == RL64 && x1 == RL64 ? 0 : -1;
}

namespace {
// The words, written backwards, would run into the table header: the block fails.
int ranswfull() {
  std::fputs("FATAL", stdout);
  std::fflush(stdout);
  return 0;
}
}  // namespace

int ransw_compress(const unsigned char *in, int len, unsigned char *out, unsigned char *outend) {
  if (len < 1) return 0;
  uint32_t f[256], cum[257];
  unsigned char *h = blocktable(in, len, out, outend, f, cum);
  if (!h || outend - h < 32) return ranswfull();
  uint32_t x[8];
  for (int j = 0; j < 8; j++) x[j] = RL32;
  unsigned char *w = outend, *lo = h + 32;
  for (int q = len - 1; q >= 0; q--) {
    unsigned s = in[q];
    uint32_t v = x[q & 7];
    // The product is taken in 64 bits because a block of one repeated byte has f = 4096, and 4096
    // << 20 is 2^32.
    if (v >= (uint64_t)f[s] << 20) {
      if (w - lo < 2) return ranswfull();
      w -= 2;
      ansst16(w, (uint16_t)v);
      v >>= 16;
    }
    x[q & 7] = (v / f[s] << TBITS) + v % f[s] + cum[s];
  }
  for (int j = 0; j < 8; j++) ansst32(h + 4 * j, x[j]);
  std::memmove(lo, w, (size_t)(outend - w));
  return (int)(lo + (outend - w) - out);
}

namespace {
// Low 32 bits of the lane products a * b (SSE2 has no 32-bit lane multiply).
inline __m128i mullo32(__m128i a, __m128i b) {
  // _mm_mul_epu32 multiplies lanes 0 and 2 only, so the odd lanes are shifted down for a second
  // product; the low halves are then interleaved back into lane order.
  __m128i even = _mm_mul_epu32(a, b);
  __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
}  // namespace

int ransw_decompress(const unsigned char *in, int inlen, unsigned char *out, int outlen) {
  const unsigned char *end = in + inlen;
  dent *t = new dent[TOTAL];
  const unsigned char *p = readtable(in, end, t);
  int ok = p && end - p >= 32;
  alignas(16) uint32_t x[8] = {};
  if (ok) {
    for (int j = 0; j < 8; j++) x[j] = ansld32(p + 4 * j), ok &= x[j] >= RL32;
    p += 32;
  }
  int q = 0;
  // Eight positions a step, while the most words a step can take are there. The states
  // stay in two vectors; words go to the lanes below 2^16 in lane order.
  const __m128i mask = _mm_set1_epi32(TOTAL - 1), zero = _mm_setzero_si128();
  __m128i xa = _mm_load_si128((const __m128i *)x), xb = _mm_load_si128((const __m128i *)(x + 4));
  // Each of the eight lanes takes at most one 2-byte word, hence 16 bytes.
  for (; ok && q + 8 <= outlen && end - p >= 16; q += 8) {
    __m128i sa = _mm_and_si128(xa, mask), sb = _mm_and_si128(xb, mask);
    // A slot is below 4096, so the low 16-bit half of its lane, at even index, holds all of it.
    const dent &e0 = t[_mm_extract_epi16(sa, 0)], &e1 = t[_mm_extract_epi16(sa, 2)];
    const dent &e2 = t[_mm_extract_epi16(sa, 4)], &e3 = t[_mm_extract_epi16(sa, 6)];
    const dent &e4 = t[_mm_extract_epi16(sb, 0)], &e5 = t[_mm_extract_epi16(sb, 2)];
    const dent &e6 = t[_mm_extract_epi16(sb, 4)], &e7 = t[_mm_extract_epi16(sb, 6)];
    unsigned char *o = out + q;
    o[0] = e0.sym, o[1] = e1.sym, o[2] = e2.sym, o[3] = e3.sym;
    o[4] = e4.sym, o[5] = e5.sym, o[6] = e6.sym, o[7] = e7.sym;
    __m128i va = mullo32(_mm_setr_epi32(e0.f, e1.f, e2.f, e3.f), _mm_srli_epi32(xa, TBITS));
    __m128i vb = mullo32(_mm_setr_epi32(e4.f, e5.f, e6.f, e7.f), _mm_srli_epi32(xb, TBITS));
    va = _mm_sub_epi32(_mm_add_epi32(va, sa), _mm_setr_epi32(e0.cum, e1.cum, e2.cum, e3.cum));
    vb = _mm_sub_epi32(_mm_add_epi32(vb, sb), _mm_setr_epi32(e4.cum, e5.cum, e6.cum, e7.cum));
    // Testing the upper half for zero avoids SSE2's signed compare, which would take states from
    // 2^31 up as negative.
    __m128i ma = _mm_cmpeq_epi32(_mm_srli_epi32(va, 16), zero), mb = _mm_cmpeq_epi32(_mm_srli_epi32(vb, 16), zero);
    unsigned m = (unsigned)(_mm_movemask_ps(_mm_castsi128_ps(ma)) | _mm_movemask_ps(_mm_castsi128_ps(mb)) << 4);
    // Lane j takes the word after those of the refilled lanes below it.
    unsigned o1 = m & 1, o2 = o1 + (m >> 1 & 1), o3 = o2 + (m >> 2 & 1), o4 = o3 + (m >> 3 & 1);
    unsigned o5 = o4 + (m >> 4 & 1), o6 = o5 + (m >> 5 & 1), o7 = o6 + (m >> 6 & 1), o8 = o7 + (m >> 7);
    // If only lanes 0 and 2 need words, o1 and o2 are 1 and o3 is 2: lane 0 reads at p, lane 2 at
    // p + 2, and p moves 4 bytes. The other lanes load a word too, but the mask drops it.
    __m128i wa = _mm_setr_epi32(ansld16(p), ansld16(p + 2 * o1), ansld16(p + 2 * o2), ansld16(p + 2 * o3));
    __m128i wb = _mm_setr_epi32(ansld16(p + 2 * o4), ansld16(p + 2 * o5), ansld16(p + 2 * o6), ansld16(p + 2 * o7));
    xa = _mm_or_si128(_mm_and_si128(ma, _mm_or_si128(_mm_slli_epi32(va, 16), wa)), _mm_andnot_si128(ma, va));
    xb = _mm_or_si128(_mm_and_si128(mb, _mm_or_si128(_mm_slli_epi32(vb, 16), wb)), _mm_andnot_si128(mb, vb));
    p += 2 * o8;
  }
  // The scalar loop finishes the last bytes and the stretch with under 16 input bytes left. q is a
  // multiple of 8 here, so q & 7 carries on at lane 0.
  _mm_store_si128((__m128i *)x, xa);
  _mm_store_si128((__m128i *)(x + 4), xb);
  for (; ok && q < outlen; q++) {
    uint32_t v = x[q & 7];
    unsigned sl = v & (TOTAL - 1);
    const dent &e = t[sl];
    out[q] = e.sym;
    v = e.f * (v >> TBITS) + sl - e.cum;
    if (v < RL32) {
      if (end - p < 2) ok = 0;
      else v = v << 16 | ansld16(p), p += 2;
    }
    x[q & 7] = v;
  }
  delete[] t;
  for (int j = 0; j < 8; j++) ok &= x[j] == RL32;
  return ok && p == end ? 0 : -1;
}

int ransrcompress(const unsigned char *in, int len, unsigned char *out) {
  return framecompress(in, len, out, ransr_compress);
}
int ransrdecompress(const unsigned char *in, int outlen, unsigned char *out) {
  return framedecompress(in, outlen, out, ransr_decompress);
}
// Nothing in the frame tells the two formats apart, so data from this function must go to
// ranswdecompress. A result of 0 means failure or empty input.
int ranswcompress(const unsigned char *in, int len, unsigned char *out) {
  return framecompress(in, len, out, ransw_compress);
}
int ranswdecompress(const unsigned char *in, int outlen, unsigned char *out) {
  return framedecompress(in, outlen, out, ransw_decompress);
}
