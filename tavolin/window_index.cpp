#include "window_index.h"

#include <divsufsort.h>
#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <cstdlib>
#include <cstring>

#include "fleetscan.h"
#include "le.h"

static const uint32_t kNone = 0xFFFFFFFFu;

static uint32_t level_len(uint32_t n, int k) {
  uint64_t len = n;
  for (int i = 0; i < k; i++) len = (len + 63) >> 6;
  return (uint32_t)len;
}

static int level_count(uint32_t n) {
  int k = 1;
  while (level_len(n, k - 1) > 1 && k < WINDOW_INDEX_MAX_LEVELS) k++;
  return k;
}

uint64_t WindowIndexMemory(uint32_t n) {
  uint64_t total = 9ull * n + n / 8 + 1;
  for (int k = 1; k < level_count(n); k++) total += 17ull * level_len(n, k);
  return total;
}

void WindowIndexFree(WindowIndex *ix) {
  free(ix->sa);
  free(ix->rank);
  free(ix->seen4);
  for (int k = 0; k < WINDOW_INDEX_MAX_LEVELS; k++) {
    free(ix->lcp[k]);
    for (int w = 0; w < 4; w++) free(ix->least[w][k]);
  }
  const uint8_t *base = ix->base;
  memset(ix, 0, sizeof(*ix));
  ix->base = base;
}

// The arrays are read and written at random: large pages spare most of the
// address translation misses.
static void *large_alloc(uint64_t bytes) {
  const uint64_t page = 2u << 20;
  if (bytes < page) return malloc(bytes);
  uint64_t size = (bytes + page - 1) & ~(page - 1);
  void *p = aligned_alloc(page, size);
  if (p) madvise(p, size, MADV_HUGEPAGE);
  return p;
}

// Sets a window's minima as for a window starting at position 0.
static void reset_window(WindowIndex *ix, int w) {
  for (int k = 1; k < ix->levels; k++) {
    uint32_t *dst = ix->least[w][k];
    for (uint32_t i = 0; i < ix->len[k]; i++) {
      uint32_t lo = i << 6, hi = lo + 64 < ix->len[k - 1] ? lo + 64 : ix->len[k - 1];
      uint32_t m = kNone;
      if (k == 1) {
        for (uint32_t j = lo; j < hi; j++)
          if ((uint32_t)ix->sa[j] < m) m = (uint32_t)ix->sa[j];
      } else {
        const uint32_t *src = ix->least[w][k - 1];
        for (uint32_t j = lo; j < hi; j++)
          if (src[j] < m) m = src[j];
      }
      dst[i] = m;
    }
  }
  ix->start[w] = 0;
}

bool WindowIndexBuild(WindowIndex *ix, const uint8_t *in, uint32_t n) {
  memset(ix, 0, sizeof(*ix));
  ix->base = in;
  if (n == 0) return true;
  ix->levels = level_count(n);
  for (int k = 0; k < ix->levels; k++) ix->len[k] = level_len(n, k);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  {
    // The suffix sort reads the input at random too: ask for its part that
    // fills whole large pages to be moved onto them (a hint, which kernels
    // without it refuse harmlessly).
    const int collapse = 25;  // MADV_COLLAPSE
    const uintptr_t page = 2u << 20;
    uintptr_t from = ((uintptr_t)in + page - 1) & ~(page - 1), to = ((uintptr_t)in + n) & ~(page - 1);
    if (to > from) madvise((void *)from, to - from, collapse);
  }
#endif
  bool ok = (ix->sa = (int32_t *)large_alloc(sizeof(int32_t) * (uint64_t)n)) != nullptr;
  ok = ok && divsufsort(in, ix->sa, (saidx_t)n) == 0;
  ok = ok && (ix->rank = (uint32_t *)large_alloc(sizeof(uint32_t) * (uint64_t)n)) != nullptr;
  ok = ok && (ix->seen4 = (uint8_t *)calloc(n / 8 + 1, 1)) != nullptr;
  for (int k = 0; ok && k < ix->levels; k++) {
    ok = (ix->lcp[k] = (uint8_t *)large_alloc(ix->len[k])) != nullptr;
    for (int w = 0; ok && w < 4 && k > 0; w++)
      ok = (ix->least[w][k] = (uint32_t *)malloc(sizeof(uint32_t) * ix->len[k])) != nullptr;
  }
  if (!ok) {
    WindowIndexFree(ix);
    return false;
  }
  const int32_t *sa = ix->sa;
  uint8_t *lcp = ix->lcp[0];
  lcp[0] = 0;
  for (uint32_t r = 0; r < n; r++) {
    if (r + 32 < n) __builtin_prefetch(ix->rank + sa[r + 32], 1);
    ix->rank[sa[r]] = r;
  }
  for (uint32_t r = 1; r < n; r++) {
    if (r + 32 < n) __builtin_prefetch(in + sa[r + 32]);
    const uint8_t *a = in + sa[r - 1], *b = in + sa[r];
    uint32_t room = n - (uint32_t)(sa[r - 1] > sa[r] ? sa[r - 1] : sa[r]);
    uint32_t k = 0;
    if (room >= 24) {
      // Eight bytes at a time: the first differing byte from the lowest
      // differing bit of the little-endian words.
      uint64_t x = 0;
      while (k < 24 && (x = load64le(a + k) ^ load64le(b + k)) == 0) k += 8;
      if (k < 24) k += (uint32_t)__builtin_ctzll(x) >> 3;
    } else {
      while (k < room && a[k] == b[k]) k++;
    }
    lcp[r] = (uint8_t)k;
  }
  // A position has an earlier one with its 4 bytes at least 4 bytes back
  // when the first position of its range is.
  for (uint32_t a = 0, b; a < n; a = b) {
    uint32_t first = (uint32_t)sa[a];
    for (b = a + 1; b < n && lcp[b] >= 4; b++)
      if ((uint32_t)sa[b] < first) first = (uint32_t)sa[b];
    for (uint32_t r = a; r < b; r++) {
      uint32_t p = (uint32_t)sa[r];
      if (p >= first + 4) ix->seen4[p >> 3] |= (uint8_t)(1u << (p & 7));
    }
  }
  for (int k = 1; k < ix->levels; k++) {
    const uint8_t *src = ix->lcp[k - 1];
    for (uint32_t i = 0; i < ix->len[k]; i++) {
      uint32_t lo = i << 6, hi = lo + 64 < ix->len[k - 1] ? lo + 64 : ix->len[k - 1];
      uint8_t m = 255;
      for (uint32_t j = lo; j < hi; j++)
        if (src[j] < m) m = src[j];
      ix->lcp[k][i] = m;
    }
  }
  reset_window(ix, 0);
  for (int w = 1; w < 4; w++) {
    for (int k = 1; k < ix->levels; k++)
      memcpy(ix->least[w][k], ix->least[0][k], sizeof(uint32_t) * ix->len[k]);
    ix->start[w] = 0;
  }
  ix->positions = n;
  return true;
}

// Largest a <= r with lcp[a] < L (lcp[0] is 0).
static uint32_t range_first(const WindowIndex *ix, uint32_t r, uint32_t L) {
  uint32_t i = r;
  int k = 0;
  for (;;) {
    const uint8_t *a = ix->lcp[k];
    uint32_t stop = i & ~63u, j = i + 1;
    bool found = false;
    while (!found && j > stop) found = a[--j] < L;
    if (found) {
      i = j;
      break;
    }
    if (stop == 0) return 0;
    i = (stop >> 6) - 1;
    k++;
  }
  while (k > 0) {
    k--;
    uint32_t j = (i << 6) + 63;
    if (j >= ix->len[k]) j = ix->len[k] - 1;
    while (ix->lcp[k][j] >= L) j--;
    i = j;
  }
  return i;
}

// Smallest b > r with lcp[b] < L, or the number of positions.
static uint32_t range_end(const WindowIndex *ix, uint32_t r, uint32_t L) {
  uint32_t i = r + 1;
  if (i >= ix->positions) return ix->positions;
  int k = 0;
  for (;;) {
    const uint8_t *a = ix->lcp[k];
    uint32_t len = ix->len[k];
    uint32_t stop = (i | 63) + 1 < len ? (i | 63) + 1 : len;
    uint32_t j = i;
    while (j < stop && a[j] >= L) j++;
    if (j < stop) {
      i = j;
      break;
    }
    if (stop >= len) return ix->positions;
    i = stop >> 6;
    k++;
  }
  while (k > 0) {
    k--;
    uint32_t j = i << 6;
    while (ix->lcp[k][j] >= L) j++;
    i = j;
  }
  return i;
}

static uint32_t node_least(WindowIndex *ix, int w, int k, uint32_t i, uint32_t lo, uint32_t X);

// Least position >= X among the children of node i of level k, for the
// window starting at lo (X >= lo).
static uint32_t children_least(WindowIndex *ix, int w, int k, uint32_t i, uint32_t lo, uint32_t X) {
  uint32_t first = i << 6, end = first + 64 < ix->len[k - 1] ? first + 64 : ix->len[k - 1];
  uint32_t m = kNone;
  if (k == 1) {
    const int32_t *sa = ix->sa;
    for (uint32_t j = first; j < end; j++) {
      uint32_t p = (uint32_t)sa[j];
      if (p >= X && p < m) m = p;
    }
  } else {
    for (uint32_t j = first; j < end; j++) {
      uint32_t p = node_least(ix, w, k - 1, j, lo, X);
      if (p < m) m = p;
    }
  }
  return m;
}

// Least position >= X below node i of level k >= 1.
static uint32_t node_least(WindowIndex *ix, int w, int k, uint32_t i, uint32_t lo, uint32_t X) {
  uint32_t v = ix->least[w][k][i];
  if (v < lo) {
    // Its least position has left the window: work out the new one.
    v = children_least(ix, w, k, i, lo, lo);
    ix->least[w][k][i] = v;
  }
  if (v >= X) return v;
  return children_least(ix, w, k, i, lo, X);
}

// Least position >= X among sa[a .. b).
static uint32_t range_least(WindowIndex *ix, int w, uint32_t a, uint32_t b, uint32_t lo, uint32_t X) {
  uint32_t m = kNone;
  int k = 0;
  while (a < b) {
    bool last = b - a <= 64;
    uint32_t ae = last ? b : (a + 63) & ~63u, bs = last ? b : b & ~63u;
    for (int side = 0; side < 2; side++) {
      uint32_t from = side ? bs : a, to = side ? b : ae;
      if (k == 0) {
        const int32_t *sa = ix->sa;
        for (uint32_t j = from; j < to; j++) {
          uint32_t p = (uint32_t)sa[j];
          if (p >= X && p < m) m = p;
        }
      } else {
        for (uint32_t j = from; j < to; j++) {
          uint32_t p = node_least(ix, w, k, j, lo, X);
          if (p < m) m = p;
        }
      }
    }
    if (last) break;
    a = ae >> 6;
    b = bs >> 6;
    k++;
  }
  return m;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The many-at-a-time part of first_in_range below with 256-bit compares:
// where it stopped, at the first block of 32 holding a match or near end.
__attribute__((target("avx2"))) static uint32_t first_in_range_avx2(const uint32_t *rank, uint32_t p, uint32_t end,
                                                                   uint32_t a, uint32_t span) {
  const __m256i va = _mm256_set1_epi32((int)(a + 0x80000000u)), vs = _mm256_set1_epi32((int)(span ^ 0x80000000u));
  for (; p + 32 <= end; p += 32) {
    const __m256i *q = (const __m256i *)(rank + p);
    __m256i x0 = _mm256_sub_epi32(_mm256_loadu_si256(q), va);
    __m256i x1 = _mm256_sub_epi32(_mm256_loadu_si256(q + 1), va);
    __m256i x2 = _mm256_sub_epi32(_mm256_loadu_si256(q + 2), va);
    __m256i x3 = _mm256_sub_epi32(_mm256_loadu_si256(q + 3), va);
    __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi32(vs, x0), _mm256_cmpgt_epi32(vs, x1)),
                                  _mm256_or_si256(_mm256_cmpgt_epi32(vs, x2), _mm256_cmpgt_epi32(vs, x3)));
    if (_mm256_movemask_epi8(any)) break;
  }
  return p;
}
#endif

// The first p in [from, end) whose suffix-order rank lies in [a, a + span),
// or end; the few first one by one, then many at a time.
static uint32_t first_in_range(const uint32_t *rank, uint32_t from, uint32_t end, uint32_t a, uint32_t span) {
  uint32_t p = from, head = end - from < 8 ? end : from + 8;
  for (; p < head; p++)
    if (rank[p] - a < span) return p;
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  if (avx2) p = first_in_range_avx2(rank, p, end, a, span);
#endif
#ifdef __SSE2__
  // rank - a < span unsigned: a signed compare once both have their top bit
  // flipped, which subtracting a + 2^31 does for the left side.
  const __m128i va = _mm_set1_epi32((int)(a + 0x80000000u)), vs = _mm_set1_epi32((int)(span ^ 0x80000000u));
  for (; p + 16 <= end; p += 16) {
    const __m128i *q = (const __m128i *)(rank + p);
    __m128i x0 = _mm_sub_epi32(_mm_loadu_si128(q), va);
    __m128i x1 = _mm_sub_epi32(_mm_loadu_si128(q + 1), va);
    __m128i x2 = _mm_sub_epi32(_mm_loadu_si128(q + 2), va);
    __m128i x3 = _mm_sub_epi32(_mm_loadu_si128(q + 3), va);
    __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi32(x0, vs), _mm_cmplt_epi32(x1, vs)),
                               _mm_or_si128(_mm_cmplt_epi32(x2, vs), _mm_cmplt_epi32(x3, vs)));
    if (_mm_movemask_epi8(any)) break;
  }
#endif
  for (; p < end; p++)
    if (rank[p] - a < span) return p;
  return end;
}

const uint8_t *WindowIndexFind(WindowIndex *ix, const uint8_t *ws, const uint8_t *cur, uint32_t L) {
  uint32_t H = (uint32_t)(cur - ws);
  if (H < L) return nullptr;
  uint32_t c = (uint32_t)(cur - ix->base);
  uint32_t lo = (uint32_t)(ws - ix->base), X = lo, hi;
  if (L < 20) {
    // The leftmost start lying wholly inside the window.
    hi = c - L;
  } else {
    // The substring search accepts the needle at P only when its sub-needle
    // lies inside the window and P keeps a margin of 1 - r from its start.
    if (ix->sub_needle_of != cur) {
      ChooseSubNeedle(cur, L, &ix->sub_s, &ix->sub_m);
      ix->sub_needle_of = cur;
    }
    uint32_t s = ix->sub_s, m = ix->sub_m;
    int32_t r = (m - 3) % 4 == 0 ? 0 : (int32_t)((m - 3) % 4) - 4;
    X = lo + (uint32_t)(1 - r);
    if (c < s + m) return nullptr;
    hi = c - s - m;
  }
  if (hi < X) return nullptr;
  // The narrowest window as wide as this one keeps its starts in order.
  int w = 0;
  while (w < 3 && H > kWindowReach[w]) w++;
  if (lo < ix->start[w]) reset_window(ix, w);
  ix->start[w] = lo;
  if (ix->range_of != cur) {
    ix->range_of = cur;
    ix->range_known = 0;
  }
  if (!(ix->range_known >> L & 1)) {
    uint32_t rk = ix->rank[c];
    ix->range_a[L] = range_first(ix, rk, L);
    ix->range_b[L] = range_end(ix, rk, L);
    ix->range_known |= 1u << L;
  }
  uint32_t a = ix->range_a[L], b = ix->range_b[L];
  if (b - a > 64) {
    // Many positions share the prefix: the first of them from the window
    // start on is most often a few steps away.
    uint32_t budget = w == 0 ? 4096 : 256;
    uint32_t end = hi - X < budget ? hi + 1 : X + budget;
    uint32_t p = first_in_range(ix->rank, X, end, a, b - a);
    if (p < end) return ix->base + p;
    if (end > hi) return nullptr;
    X = end;
  }
  uint32_t P = range_least(ix, w, a, b, lo, X);
  return P <= hi ? ix->base + P : nullptr;
}

void WindowIndexSearch(WindowIndex *ix, uint32_t *t, uint32_t *token, uint32_t *L, const uint8_t *lb,
                       const uint8_t *cur, int steps) {
  // Every hit of a step starts with the needle's first 4 bytes inside the
  // widest window: without them there is nothing to search.
  const uint8_t *wide = (uint64_t)(cur - lb) > kWindowReach[3] ? cur - kWindowReach[3] : lb;
  uint32_t c = (uint32_t)(cur - ix->base);
  if (c + 1 < ix->positions) {
    // The next position searched is most often c + 1.
    uint32_t rk = ix->rank[c + 1];
    __builtin_prefetch(ix->lcp[0] + rk);
    __builtin_prefetch(ix->sa + rk);
  }
  if (wide == cur || !(ix->seen4[c >> 3] >> (c & 7) & 1)) {
    *t = *token = *L = 0;
    return;
  }
  RunSearchSteps(
      t, token, L, lb, cur, [&](const uint8_t *ws, uint32_t len) { return WindowIndexFind(ix, ws, cur, len); },
      steps);
  if (*L && c + *L < ix->positions) {
    // After a match the search goes on at its end.
    uint32_t rk = ix->rank[c + *L];
    __builtin_prefetch(ix->lcp[0] + rk);
    __builtin_prefetch(ix->sa + rk);
  }
}

void WindowIndexPiece(uint32_t j, uint32_t n, uint32_t span, uint32_t *base, uint32_t *len, uint32_t *covered) {
  *base = j > kWindowReach[3] ? j - kWindowReach[3] : 0;
  *len = n - *base < span ? n - *base : span;
  *covered = *base + *len == n ? n : *base + *len - 34;
}
