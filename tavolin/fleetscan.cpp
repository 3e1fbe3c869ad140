#include "fleetscan.h"

#include <cstdlib>
#include <cstring>

#include "le.h"

const SearchStep kSearchSteps[30] = {
    {24, 0, 2, 4},  {16, 0, 2, 13}, {24, 1, 3, 8},  {24, 2, 3, 8},  {12, 0, 2, 9},  {24, 1, 4, 12},
    {24, 2, 4, 12}, {24, 3, 4, 12}, {17, 1, 3, 14}, {17, 2, 3, 14}, {18, 1, 4, 15}, {18, 2, 4, 15},
    {18, 3, 4, 15}, {13, 1, 3, 10}, {13, 2, 3, 10}, {8, 0, 2, 5},   {14, 1, 4, 11}, {14, 2, 4, 11},
    {14, 3, 4, 11}, {9, 1, 3, 6},   {9, 2, 3, 6},   {10, 1, 4, 7},  {10, 2, 4, 7},  {10, 3, 4, 7},
    {4, 0, 2, 1},   {5, 1, 3, 2},   {5, 2, 3, 2},   {6, 1, 4, 3},   {6, 2, 4, 3},   {6, 3, 4, 3},
};

const uint32_t kWindowReach[4] = {4095, 0x3FFFF, 0xFFFFF, 0xFFFFFFF};

// Flags of the needle's groups. Only the flags a search set are cleared
// afterwards, which leaves the table as a full clear would.
static uint8_t group_flags[65536];

static inline uint32_t hash32(uint32_t w) { return (w + (w >> 15)) & 0xFFFF; }

// The first 4 bytes, then the 4-byte groups at L - 4, L - 8, ... while the
// count L - 3 stays above 0; together they cover all L bytes (L >= 4).
static bool equal_groups(const uint8_t *a, const uint8_t *b, uint32_t L) {
  if (load32le(a) != load32le(b)) return false;
  int64_t count = (int64_t)L - 3;
  int64_t off = (int64_t)L - 4;
  while (count > 0) {
    if (load32le(a + off) != load32le(b + off)) return false;
    off -= 4;
    count -= 4;
  }
  return true;
}

static void set_flags16(const uint8_t *s, uint32_t m, uint8_t v) {
  for (uint32_t k = 0; k + 2 <= m; k++) group_flags[load16le(s + k)] = v;
}

static void set_flags32(const uint8_t *s, uint32_t m, uint8_t v) {
  for (uint32_t k = 0; k + 4 <= m; k++) group_flags[hash32(load32le(s + k))] = v;
}

static const uint8_t *short_needle(const uint8_t *hay, const uint8_t *needle, uint32_t H, uint32_t L) {
  if (L == 0) return hay;
  for (uint32_t p = 0; p <= H - L;) {
    if (hay[p] == needle[0] && hay[p + L - 1] == needle[L - 1] && (L < 3 || hay[p + 1] == needle[1]))
      return hay + p;
    // No occurrence at p + 1 either when its first byte cannot start one.
    if (L >= 2 && hay[p + 1] != needle[0] && hay[p + 1] != needle[1]) p += 2;
    else p += 1;
  }
  return nullptr;
}

void ChooseSubNeedle(const uint8_t *needle, uint32_t L, uint32_t *s_out, uint32_t *m_out) {
  uint32_t groups = L - 3;
  // prev[k]: the latest earlier group equal to group k, or -1.
  int32_t stack_prev[256];
  int32_t *prev = groups <= 256 ? stack_prev : (int32_t *)malloc(sizeof(int32_t) * groups);
  bool quadratic = prev == nullptr;  // no memory for the table: compare on the fly
  if (groups <= 32) {
    // Short needles through a small hash table of the latest index of each
    // group; most repeat no group, and then the whole needle is taken.
    uint32_t value[64];
    int32_t latest[64];
    uint8_t used[64] = {0};
    bool repeats = false;
    for (uint32_t k = 0; k < groups; k++) {
      uint32_t w = load32le(needle + k), h = (w * 0x9E3779B1u) >> 26;
      while (used[h] && value[h] != w) h = (h + 1) & 63;
      prev[k] = used[h] ? latest[h] : -1;
      repeats |= used[h];
      used[h] = 1;
      value[h] = w;
      latest[h] = (int32_t)k;
    }
    if (!repeats) {
      *s_out = 0;
      *m_out = L;
      return;
    }
  } else if (!quadratic) {
    for (uint32_t k = 0; k < groups; k++) {
      prev[k] = -1;
      uint32_t w = load32le(needle + k);
      for (uint32_t j = k; j-- > 0;)
        if (load32le(needle + j) == w) {
          prev[k] = (int32_t)j;
          break;
        }
    }
  }
  uint32_t best = 0, f = 0;
  for (uint32_t s = 0; s + 5 <= L; s++) {
    uint32_t m = L - s;
    for (uint32_t k = s + 1; k < groups; k++) {
      bool repeats;
      if (!quadratic) {
        repeats = prev[k] >= (int32_t)s;
      } else {
        repeats = false;
        uint32_t w = load32le(needle + k);
        for (uint32_t j = s; j < k && !repeats; j++) repeats = load32le(needle + j) == w;
      }
      if (repeats) {
        m = k - s + 3;
        break;
      }
    }
    if (m < f) {
      if (L - s <= f) break;
      continue;
    }
    if (m >= L - s || m > 128) {
      best = s;
      f = m;
      break;
    }
    best = s;
    f = m;
  }
  if (prev != stack_prev) free(prev);
  *s_out = best;
  *m_out = f;
}

// A find of the sub-needle at q: the needle would start at q - s. Starts
// closer to the haystack's beginning than the comparison's end count allows
// are passed over.
static bool verify(const uint8_t *hay, const uint8_t *needle, uint32_t H, uint32_t L, uint32_t q, uint32_t s,
                   int32_t r) {
  int64_t P = (int64_t)q - s;
  if (P + r - 1 < 0) return false;
  if (P + 4 > (int64_t)H) return false;
  const uint8_t *a = hay + P;
  if (load32le(a) != load32le(needle)) return false;
  for (uint32_t j = 0; j <= (L - 4) >> 2; j++) {
    uint32_t off = L - 4 - 4 * j;
    if (load32le(a + off) != load32le(needle + off)) return false;
  }
  return true;
}

const uint8_t *Fleetscan_Duskmire_BailOut(const uint8_t *hay, const uint8_t *needle, uint32_t H, uint32_t L) {
  if (H < L) return nullptr;
  if (L < 4) return short_needle(hay, needle, H, L);
  const uint8_t *res = nullptr;
  if (L < 20) {
    set_flags16(needle, L, 1);
    for (uint32_t p = 0; p <= H - L;) {
      if (!group_flags[load16le(hay + p + L - 2)]) p += L - 1;
      else if (!group_flags[load16le(hay + p + L - 4)]) p += L - 3;
      else if (equal_groups(hay + p, needle, L)) {
        res = hay + p;
        break;
      } else p += 1;
    }
    set_flags16(needle, L, 0);
    return res;
  }
  uint32_t s, m;
  ChooseSubNeedle(needle, L, &s, &m);
  const uint8_t *S = needle + s;
  int32_t r = (m - 3) % 4 == 0 ? 0 : (int32_t)((m - 3) % 4) - 4;
  if (m <= 19) {
    set_flags16(S, m, 1);
    for (uint32_t q = 0; q <= H - m;) {
      if (!group_flags[load16le(hay + q + m - 2)]) q += m - 1;
      else if (!group_flags[load16le(hay + q + m - 4)]) q += m - 3;
      else if (equal_groups(hay + q, S, m) && verify(hay, needle, H, L, q, s, r)) {
        res = hay + q - s;
        break;
      } else q += 1;
    }
    set_flags16(S, m, 0);
  } else {
    set_flags32(S, m, 1);
    for (uint32_t q = 0; q <= H - m;) {
      if (!group_flags[hash32(load32le(hay + q + m - 4))]) q += m - 3;
      else if (!group_flags[hash32(load32le(hay + q + m - 9))] || !group_flags[hash32(load32le(hay + q + m - 7))])
        q += m - 8;
      else if (equal_groups(hay + q, S, m) && verify(hay, needle, H, L, q, s, r)) {
        res = hay + q - s;
        break;
      } else q += 1;
    }
    set_flags32(S, m, 0);
  }
  return res;
}

void SearchIntoSlidingWindow(uint32_t *t, uint32_t *token, uint32_t *L, const uint8_t *lb, const uint8_t *cur,
                             const uint8_t *needle, const uint8_t *lookahead_end) {
  (void)lookahead_end;  // the needle's 34 guaranteed bytes bound every read
  RunSearchSteps(t, token, L, lb, cur, [&](const uint8_t *ws, uint32_t len) {
    return Fleetscan_Duskmire_BailOut(ws, needle, (uint32_t)(cur - ws), len);
  });
}

const uint8_t *Fleetscan_Doublet(const uint8_t *hay, const uint8_t *needle, uint32_t H, uint32_t L) {
  if (H < L) return nullptr;
  if (L < 2) return short_needle(hay, needle, H, L);
  for (uint32_t P = 0; P <= H - L; P++)
    if (hay[P] == needle[0] && hay[P + 1] == needle[1] && memcmp(hay + P + 2, needle + 2, L - 2) == 0)
      return hay + P;
  return nullptr;
}

uint32_t SlidingWindowVsLookAheadBuffer(const uint8_t *a, const uint8_t *a_end, const uint8_t *b,
                                        const uint8_t *b_end) {
  uint32_t k = 0;
  while (k < 8 && a + k < a_end && b + k < b_end && a[k] == b[k]) k++;
  return k;
}

void SlowCopy128bit(const uint8_t *source, uint8_t *destination) {
  uint8_t v[16];
  memcpy(v, source, 16);
  memcpy(destination, v, 16);
}
