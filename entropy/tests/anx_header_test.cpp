// Frequency-table codes, scaling with its donor rule, and the reciprocal table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ans.h"
#include "ansc.h"
#include "ansd.h"

namespace {

std::vector<uint32_t> words(const unsigned char *b, const unsigned char *e) {
  std::vector<uint32_t> w;
  for (; b < e; b += 4) w.push_back(ansld32(b));
  return w;
}

TEST(AnxHeadTable, CodesAndZeroFills) {
  struct Case {
    std::vector<uint32_t> t;
    std::vector<uint32_t> w;  // expected words
  };
  std::vector<uint32_t> full(256, 0);
  full[255] = 2048;
  const Case cases[] = {
      {{0}, {0x00800000}},                    // one entry, gamma(1)
      {{1024, 1024}, {0x01002008, 0x01004000}},  // 8 bits n-1, gamma(1025) twice (50 bits)
      {{0, 0, 3}, {0x02c80000}},                 // 1, 1, gamma(4) = 00100
  };
  for (const Case &c : cases) {
    unsigned char buf[ANS_HEADMAX];
    unsigned char *e = headwr(c.t.data(), buf, (int)c.t.size());
    EXPECT_EQ(words(buf, e), c.w);
    uint32_t t[256];
    std::memset(t, 0xee, sizeof t);
    uint32_t m = 999;
    EXPECT_EQ(headrd(t, buf, e, &m), e);
    EXPECT_EQ(m, c.t.size() - 1);
    for (size_t i = 0; i < 256; i++) EXPECT_EQ(t[i], i < c.t.size() ? c.t[i] : 0u);
  }
  // 256 entries: the top byte of the first word, its fourth byte, is 0xff.
  unsigned char buf[ANS_HEADMAX];
  unsigned char *e = headwr(full.data(), buf, 256);
  EXPECT_EQ(buf[3], 0xff);
  uint32_t t[256], m;
  EXPECT_EQ(headrd(t, buf, e, &m), e);
  EXPECT_EQ(m, 255u);
  EXPECT_EQ(std::vector<uint32_t>(t, t + 256), full);
}

TEST(AnxHeadTable, ReaderStopsOnOverlongCode) {
  // 8 bits of count, then 56 zero bits: no gamma code of a 32-bit value is that long.
  const unsigned char bad[8] = {0, 0, 0, 0x01, 0, 0, 0, 0};
  uint32_t t[256], m;
  EXPECT_EQ(headrd(t, bad, bad + sizeof bad, &m), nullptr);
}

// Block headers: the words, the mode, and the state each side ends with.
TEST(AnxBlockHeader, WritesAndReadsBack) {
  struct Case {
    const char *what;
    std::vector<uint32_t> ref;  // state before writing (the next block's table)
    uint32_t lastn;
    std::vector<uint32_t> f;    // this block's table
    std::vector<uint32_t> w;    // expected words, or empty to only check the round trip
  };
  std::vector<uint32_t> flat(256, 8), bump(256, 8);
  bump[0] = 8 + 14, bump[1] = 1, bump[200] = 1;
  const Case cases[] = {
      // zigzag(1 - 255) + 1 = 508; dense (both entries changed); gamma(2049) twice.
      {"first block", {}, 255, {1024, 1024}, {0x00fe4004, 0x00800801}},
      // All deltas zero: run mode with one trailing run of n = 3: 1 010 1 011.
      {"equal tables", {1000, 1000, 48}, 2, {1000, 1000, 48}, {0xab000000}},
      {"one change in 256", flat, 255, bump, {}},
      {"grows to 256", {2048}, 0, flat, {}},
      {"shrinks to 1", flat, 255, {2048}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    anxstate enc, dec;
    anseini(&enc);
    for (size_t i = 0; i < c.ref.size(); i++) enc.ref[i] = c.ref[i];
    enc.lastn = c.lastn;
    unsigned char buf[ANS_HEADMAX + 8];
    std::memset(buf, 0x5a, sizeof buf);
    unsigned char *e = ansheadwr(&enc, c.f.data(), buf, (int)c.f.size());
    if (!c.w.empty()) EXPECT_EQ(words(buf, e), c.w);
    EXPECT_EQ(enc.lastn, c.f.size() - 1);
    for (size_t i = 0; i < c.f.size(); i++) EXPECT_EQ(enc.ref[i], c.f[i]);

    // The decoder starts where the encoder ended and moves back to the state before.
    dec = enc;
    uint16_t table[257 * 2];
    int n = 0;
    EXPECT_EQ(ansheadrd(&dec, table, buf, e, &n), e);
    ASSERT_EQ(n, (int)c.f.size());
    for (int i = 0; i < n; i++) EXPECT_EQ(table[2 * i], c.f[i]);
    EXPECT_EQ(dec.lastn, c.lastn);
    for (size_t i = 0; i < c.ref.size(); i++) EXPECT_EQ(dec.ref[i], c.ref[i]);
  }
}

TEST(AnxBlockHeader, ReaderRejectsDamagedState) {
  struct Case {
    const char *what;
    uint32_t lastn;
    std::vector<uint32_t> ref;
  };
  const Case cases[] = {
      {"more than 256 entries", 256, std::vector<uint32_t>(256, 8)},
      {"sum below 2048", 1, {1000, 1000}},
      {"sum wraps to 2048", 1, {0xfffff800u + 2048, 2048}},
  };
  const unsigned char hdr[8] = {0, 0, 0, 0xab, 0, 0, 0, 0};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    anxstate st;
    anseini(&st);
    st.lastn = c.lastn;
    for (size_t i = 0; i < c.ref.size(); i++) st.ref[i] = c.ref[i];
    uint16_t table[257 * 2];
    int n;
    EXPECT_EQ(ansheadrd(&st, table, hdr, hdr + sizeof hdr, &n), nullptr);
  }
  // A run longer than the entries left is damage too.
  anxstate st;
  anseini(&st);
  st.lastn = 1;
  st.ref[0] = st.ref[1] = 1024;
  // 1 (same size), 010 (run mode), 1, gamma(3) = 011: a run of 3 in a 2-entry table.
  const unsigned char run3[4] = {0, 0, 0, 0xab};
  uint16_t table[257 * 2];
  int n;
  EXPECT_EQ(ansheadrd(&st, table, run3, run3 + sizeof run3, &n), nullptr);
}

// The scalar decoders decide a refill from x >> 11 against the slot's bound before the
// multiply: the bound must split exactly where (x >> 11) * f + bias reaches 2^l.
TEST(AnxSlots, BoundsSplitWhereTheStateLeavesTheRange) {
  std::vector<uint32_t> flat(256, 8);
  const std::vector<uint32_t> tables[] = {
      {1, 2047}, {2048}, {3, 5, 2040}, {0, 1024, 0, 1024}, {1, 1, 1, 2045}, flat,
  };
  for (const std::vector<uint32_t> &f : tables) {
    for (int l : {15, 31}) {
      SCOPED_TRACE(testing::Message() << f.size() << " entries, bound 2^" << l);
      anxstate st;
      anseini(&st);
      unsigned char buf[ANS_HEADMAX];
      unsigned char *e = ansheadwr(&st, f.data(), buf, (int)f.size());
      ansslot ent[ANS_SLOTS];
      unsigned char sym[ANS_SLOTS];
      ASSERT_EQ(ansdslotst(&st, buf, e, l, ent, sym), e);
      uint32_t cum = 0;
      for (size_t i = 0; i < f.size(); i++) {
        for (uint32_t k = 0; k < f[i]; k++) {
          const ansslot &x = ent[cum + k];
          ASSERT_EQ(sym[cum + k], i);
          ASSERT_EQ(x.freq, f[i]);
          ASSERT_EQ(x.bias, k);
          ASSERT_GE(x.t, 1u);
          EXPECT_LT((uint64_t)(x.t - 1) * f[i] + k, (uint64_t)1 << l);
          EXPECT_GE((uint64_t)x.t * f[i] + k, (uint64_t)1 << l);
        }
        cum += f[i];
      }
      EXPECT_EQ(cum, 2048u);
    }
  }
}

TEST(AnxScale, ScalesAndRepairs) {
  struct Case {
    const char *what;
    std::vector<uint32_t> count;
    std::vector<uint32_t> f;
  };
  std::vector<uint32_t> ties = {1, 1, 1, 1536, 1536, 1536, 1536};
  const Case cases[] = {
      {"seven 0x00, one 0x01", {7, 1}, {1792, 256}},
      {"one 0x00 in 12288", {1, 12287}, {1, 2047}},
      {"the same donor gives twice", {1, 1, 12286}, {1, 1, 2046}},
      // Four donors of 512 tie; the heap takes the third count from the last of them,
      // not from the lowest symbol still at 512.
      {"tied donors", ties, {1, 1, 1, 511, 511, 512, 511}},
      {"absent symbols stay zero", {0, 3, 0, 1}, {0, 1536, 0, 512}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t len = 0;
    for (uint32_t v : c.count) len += v;
    std::vector<uint32_t> f(c.count.size());
    ansscale(c.count.data(), (int)c.count.size(), (int)len, f.data());
    EXPECT_EQ(f, c.f);
  }
}

TEST(AnxScale, CountsFindTheHighestSymbol) {
  struct Case {
    std::vector<unsigned char> in;
    int n;
  };
  const Case cases[] = {{{0, 0, 0}, 1}, {{5}, 6}, {{0, 255, 3}, 256}, {std::vector<unsigned char>(37, 9), 10}};
  for (const Case &c : cases) {
    uint32_t count[256];
    EXPECT_EQ(anscount(c.in.data(), (int)c.in.size(), count), c.n);
    uint32_t tot = 0;
    for (uint32_t v : count) tot += v;
    EXPECT_EQ(tot, c.in.size());
  }
}

TEST(AnxDivs, ReciprocalsDivideExactly) {
  anscset(0);
  EXPECT_EQ(divsini, 1);
  EXPECT_EQ(divs[1].reciprocal, 0xffffffffu);
  EXPECT_EQ(divs[1].cf, 2047);
  EXPECT_EQ(divs[2048].shift, 10);
  EXPECT_EQ(divs[3].shift, 1);
  uint32_t seed = 12345;
  for (uint32_t i = 2; i <= 2048; i++) {
    const divent &e = divs[i];
    ASSERT_EQ(e.cf, 2048 - i);
    // The states the encoder meets: 16 i <= x < 2^20 i.
    uint32_t lo = 16 * i, hi = (i << 20) - 1;
    for (int k = 0; k < 64; k++) {
      seed = seed * 1664525u + 1013904223u;
      uint32_t x = k == 0 ? lo : k == 1 ? hi : lo + seed % (hi - lo);
      ASSERT_EQ((uint32_t)(((uint64_t)x * e.reciprocal) >> 32) >> e.shift, x / i) << i << " " << x;
    }
  }
}

}  // namespace
