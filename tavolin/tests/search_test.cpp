#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.h"
#include "fleetscan.h"
#include "window_index.h"

namespace {

const uint32_t kEncoderLengths[] = {4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 24};

// The sub-needle straight from its definition: m(s) by comparing every pair
// of groups, then the selection rules.
void reference_sub_needle(const uint8_t *nd, uint32_t L, uint32_t *s_out, uint32_t *m_out) {
  auto m_of = [&](uint32_t s) {
    for (uint32_t k = s + 1; k + 4 <= L; k++)
      for (uint32_t j = s; j < k; j++)
        if (memcmp(nd + j, nd + k, 4) == 0) return k - s + 3;
    return L - s;
  };
  uint32_t best = 0, f = 0;
  for (uint32_t s = 0; s + 5 <= L; s++) {
    uint32_t m = m_of(s);
    if (m < f) {
      if (L - s <= f) break;
      continue;
    }
    best = s;
    f = m;
    if (m >= L - s || m > 128) break;
  }
  *s_out = best;
  *m_out = f;
}

// Brute force: the leftmost occurrence wholly inside the haystack; for long
// needles the leftmost start whose sub-needle lies inside the haystack and
// that keeps the comparison's margin from the haystack's start.
int64_t reference_find(const uint8_t *hay, const uint8_t *nd, uint32_t H, uint32_t L) {
  if (H < L) return -1;
  if (L < 20) {
    for (uint32_t P = 0; P + L <= H; P++)
      if (memcmp(hay + P, nd, L) == 0) return P;
    return -1;
  }
  uint32_t s, m;
  reference_sub_needle(nd, L, &s, &m);
  int64_t margin = (m - 3) % 4 == 0 ? 1 : 5 - (int64_t)((m - 3) % 4);
  for (int64_t P = margin; P + s + m <= H; P++)
    if (memcmp(hay + P, nd, L) == 0) return P;
  return -1;
}

int64_t fleetscan(const uint8_t *hay, const uint8_t *nd, uint32_t H, uint32_t L) {
  const uint8_t *p = Fleetscan_Duskmire_BailOut(hay, nd, H, L);
  return p ? p - hay : -1;
}

TEST(TavolinSearch, SubNeedleSelection) {
  struct Case {
    const char *name;
    Bytes needle;
    uint32_t s, m;
  } cases[] = {
      {"24 equal bytes", Bytes(24, 'a'), 19, 4},
      {"24 distinct bytes", from_text("ABCDEFGHIJKLMNOPQRSTUVWX"), 0, 24},
      {"period 4", from_text("abcdabcdabcdabcdabcdabcd"), 17, 7},
      {"repeat at the end", from_text("ABCDEFGHIJKLMNOPQRSTABCD"), 1, 23},
  };
  for (const Case &c : cases) {
    uint32_t s, m, rs, rm;
    ChooseSubNeedle(c.needle.data(), 24, &s, &m);
    reference_sub_needle(c.needle.data(), 24, &rs, &rm);
    EXPECT_EQ(s, c.s) << c.name;
    EXPECT_EQ(m, c.m) << c.name;
    EXPECT_EQ(rs, c.s) << c.name;
    EXPECT_EQ(rm, c.m) << c.name;
  }
  // Random needles of small alphabets hit every branch of the selection.
  for (int k = 0; k < 4000; k++) {
    uint32_t L = 20 + k % 180;
    Bytes nd = random_bytes(L, 2 + k % 5, k);
    uint32_t s, m, rs, rm;
    ChooseSubNeedle(nd.data(), L, &s, &m);
    reference_sub_needle(nd.data(), L, &rs, &rm);
    ASSERT_EQ(s, rs) << k;
    ASSERT_EQ(m, rm) << k;
  }
}

TEST(TavolinSearch, EqualBytesNeedle) {
  // 24 equal bytes: starts 0 to 3 are passed over; the find at 4 reads one
  // byte past a 27-byte haystack, and 26 bytes give nothing.
  Bytes buf(27 + 24, 'a');
  EXPECT_EQ(fleetscan(buf.data(), buf.data() + 27, 27, 24), 4);
  EXPECT_EQ(fleetscan(buf.data(), buf.data() + 26, 26, 24), -1);
  EXPECT_EQ(fleetscan(buf.data(), buf.data() + 10, 10, 24), -1);
}

TEST(TavolinSearch, MatchesBruteForce) {
  // The haystack is followed by the needle, as in the encoder, so long
  // needles may be found overlapping their own start.
  struct Input {
    const char *name;
    Bytes data;
  } inputs[] = {
      {"random", random_bytes(3000, 256, 1)},
      {"alphabet 2", random_bytes(3000, 2, 2)},
      {"alphabet 4", random_bytes(3000, 4, 3)},
      {"text", text_bytes(3000, 4)},
      {"period 7", periodic_bytes(3000, 7, 5)},
      {"period 12", periodic_bytes(3000, 12, 6)},
      {"period 13", periodic_bytes(3000, 13, 7)},
      {"one byte", Bytes(3000, 'z')},
  };
  Rng r(11);
  for (const Input &in : inputs) {
    for (uint32_t L : kEncoderLengths) {
      for (int k = 0; k < 60; k++) {
        uint32_t cur = r.below((uint32_t)in.data.size() - 24);
        uint32_t H = r.below(cur + 1);
        Bytes buf(in.data.begin() + (cur - H), in.data.begin() + cur + 24);
        if (k % 3 == 0 && H >= L) {
          // Plant the needle somewhere in the haystack.
          uint32_t at = r.below(H - L + 1);
          memcpy(buf.data() + at, buf.data() + H, L);
        }
        ASSERT_EQ(fleetscan(buf.data(), buf.data() + H, H, L), reference_find(buf.data(), buf.data() + H, H, L))
            << in.name << " L=" << L << " H=" << H;
      }
    }
  }
}

TEST(TavolinSearch, UncalledRoutines) {
  Bytes hay = from_text("xxabyabcab");
  EXPECT_EQ(Fleetscan_Doublet(hay.data(), (const uint8_t *)"abc", 10, 3), hay.data() + 5);
  EXPECT_EQ(Fleetscan_Doublet(hay.data(), (const uint8_t *)"abd", 10, 3), nullptr);
  EXPECT_EQ(fleetscan(hay.data(), (const uint8_t *)"abc", 10, 3), 5);
  EXPECT_EQ(fleetscan(hay.data(), (const uint8_t *)"ab", 10, 2), 2);
  EXPECT_EQ(fleetscan(hay.data(), (const uint8_t *)"c", 10, 1), 7);
  Bytes a = from_text("abcdefghij"), b = from_text("abcdefghiX");
  EXPECT_EQ(SlidingWindowVsLookAheadBuffer(a.data(), a.data() + 10, b.data(), b.data() + 10), 8u);
  EXPECT_EQ(SlidingWindowVsLookAheadBuffer(a.data(), a.data() + 3, b.data(), b.data() + 10), 3u);
  EXPECT_EQ(SlidingWindowVsLookAheadBuffer(a.data() + 1, a.data() + 10, b.data(), b.data() + 10), 0u);
  Bytes src = from_text("0123456789abcdef"), dst(16);
  SlowCopy128bit(src.data(), dst.data());
  EXPECT_EQ(dst, src);
}

// All 30 steps in order, each a brute-force search.
Hit reference_steps(const uint8_t *lb, const uint8_t *cur) {
  for (const SearchStep &st : kSearchSteps) {
    const uint8_t *ws = (uint64_t)(cur - lb) > kWindowReach[st.window] ? cur - kWindowReach[st.window] : lb;
    if (ws == cur) continue;
    int64_t P = reference_find(ws, cur, (uint32_t)(cur - ws), st.L);
    if (P < 0) continue;
    uint32_t d = (uint32_t)(cur - (ws + P));
    uint32_t v = d << 4;
    if (st.t == 2) v &= 0xFFFF;
    if (st.t == 3) v &= 0xFFFFF0;
    return Hit{st.t, v | st.c, st.L};
  }
  return Hit{0, 0, 0};
}

Hit scanned(const uint8_t *lb, const uint8_t *cur) {
  Hit h{9, 9, 9};
  SearchIntoSlidingWindow(&h.t, &h.token, &h.L, lb, cur, cur, cur + 33);
  return h;
}

Hit indexed(WindowIndex *ix, const uint8_t *lb, const uint8_t *cur) {
  Hit h{9, 9, 9};
  WindowIndexSearch(ix, &h.t, &h.token, &h.L, lb, cur);
  return h;
}

TEST(TavolinSearch, WindowStepsAgreeEverywhere) {
  // Every position of small inputs: the scanned windows against the brute
  // force, and the index against both.
  struct Input {
    const char *name;
    Bytes data;
  } inputs[] = {
      {"text", text_bytes(4000, 21)},
      {"alphabet 2", random_bytes(2500, 2, 22)},
      {"alphabet 3", random_bytes(3000, 3, 23)},
      {"period 5", periodic_bytes(1000, 5, 24)},
      {"period 13", periodic_bytes(1000, 13, 25)},
      {"period 24", periodic_bytes(1000, 24, 26)},
      {"one byte", Bytes(1200, 'q')},
      {"random", random_bytes(3000, 256, 27)},
  };
  for (const Input &in : inputs) {
    const uint8_t *base = in.data.data();
    uint32_t n = (uint32_t)in.data.size();
    WindowIndex ix;
    ASSERT_TRUE(WindowIndexBuild(&ix, base, n));
    for (uint32_t cur = 0; cur + 34 <= n; cur++) {
      Hit want = reference_steps(base, base + cur);
      ASSERT_EQ(scanned(base, base + cur), want) << in.name << " at " << cur;
      ASSERT_EQ(indexed(&ix, base, base + cur), want) << in.name << " at " << cur;
    }
    WindowIndexFree(&ix);
  }
}

TEST(TavolinSearch, WindowChoice) {
  // Random data with planted 24-byte repeats: the step that finds each gives
  // its token size and code.
  struct Case {
    const char *name;
    uint32_t distance;
    Hit expect;
  } cases[] = {
      {"in Window4K", 100, {2, (100u << 4) | 4, 24}},
      {"past Window4K", 5000, {3, (5000u << 4) | 8, 24}},
      {"past Window256K", 300000, {3, (300000u << 4) | 8, 24}},
      {"past Window1M", 1100000, {4, (1100000u << 4) | 12, 24}},
  };
  Bytes data = random_bytes(1200000, 256, 31);
  const uint8_t *base = data.data();
  uint32_t curs[4];
  for (int k = 0; k < 4; k++) {
    curs[k] = 1150000 + 200 * k;
    memcpy(data.data() + curs[k] - cases[k].distance, data.data() + curs[k], 24);
  }
  WindowIndex ix;
  ASSERT_TRUE(WindowIndexBuild(&ix, base, (uint32_t)data.size()));
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(scanned(base, base + curs[k]), cases[k].expect) << cases[k].name;
    EXPECT_EQ(indexed(&ix, base, base + curs[k]), cases[k].expect) << cases[k].name;
  }
  WindowIndexFree(&ix);
  // At the lower bound every window is empty; with 100 bytes behind it all
  // four windows cover the same bytes and step 1 gives a 2-byte token.
  EXPECT_EQ(scanned(base + 5000, base + 5000), (Hit{0, 0, 0}));
  memcpy(data.data() + 5010, data.data() + 5100, 24);
  EXPECT_EQ(scanned(base + 5000, base + 5100), (Hit{2, (90u << 4) | 4, 24}));
}

TEST(TavolinSearch, IndexAgreesOnLargeWindows) {
  // Sampled positions of inputs longer than the 256K window.
  struct Input {
    const char *name;
    Bytes data;
  } inputs[] = {
      {"text", text_bytes(400000, 41)},
      {"alphabet 4", random_bytes(300000, 4, 42)},
  };
  for (const Input &in : inputs) {
    const uint8_t *base = in.data.data();
    uint32_t n = (uint32_t)in.data.size();
    WindowIndex ix;
    ASSERT_TRUE(WindowIndexBuild(&ix, base, n));
    Rng r(43);
    for (int k = 0; k < 150; k++) {
      uint32_t cur = n - 34 - r.below(n / 3);
      ASSERT_EQ(indexed(&ix, base, base + cur), scanned(base, base + cur)) << in.name << " at " << cur;
    }
    WindowIndexFree(&ix);
  }
}

}  // namespace
