// Histogram and Huffman code construction of VexaHF.
#include <gtest/gtest.h>

#include <vector>

#include "mhc.h"
#include "mhd.h"
#include "vexahf_fixtures.h"

namespace {

// Adds up how many of the 4096 possible 12-bit windows the codes cover: length l takes 2^(12 - l),
// and 0 means no code. A sum of 4096 means a complete code, as {2, 5, 5, 3, 1, 4} gives 1024 + 128
// + 128 + 512 + 2048 + 256. Lengths must not exceed 12, or the shift count goes negative.
uint64_t kraft(const uint16_t* lens, unsigned n) {
  uint64_t k = 0;
  for (unsigned s = 0; s < n; s++)
    if (lens[s]) k += 1u << (12 - lens[s]);
  return k;
}

// The expected result is the highest byte value present plus one, and still 1 for empty input.
TEST(VexaHFCodes, HistogramAndTopValue) {
  struct Case {
    std::vector<unsigned char> in;
    unsigned top;
  } cases[] = {
      {{}, 1},
      {{0, 0, 0}, 1},
      {{7}, 8},
      {{255, 0}, 256},
      {{254, 3, 3}, 255},
      {fixtures::randombytes(1000, 3), 256},
  };
  for (const auto& c : cases) {
    // Starts uninitialised, so comparing all 256 entries also shows that cntcalc clears those of
    // absent values.
    uint32_t counts[256];
    EXPECT_EQ(cntcalc(c.in.data(), (uint32_t)c.in.size(), counts), c.top);
    uint32_t want[256] = {};
    for (unsigned char b : c.in) want[b]++;
    for (unsigned s = 0; s < 256; s++) EXPECT_EQ(counts[s], want[s]) << s;
  }
}

TEST(VexaHFCodes, CountsAre32Bit) {
  // 70000 equal bytes overflow a 16-bit counter.
  std::vector<unsigned char> in(70000, 9);
  in[5] = 200;
  uint32_t counts[256];
  EXPECT_EQ(cntcalc(in.data(), (uint32_t)in.size(), counts), 201u);
  // A 16-bit counter would have wrapped to 69999 - 65536 = 4463.
  EXPECT_EQ(counts[9], 69999u);
  EXPECT_EQ(counts[200], 1u);
}

TEST(VexaHFCodes, LengthFixtures) {
  std::vector<uint32_t> fib(20);
  // Fibonacci counts merge into a chain, the deepest tree 20 symbols can have: without a limit the
  // two rarest would get 19 bits, so the limit of 12 has to act.
  fib[0] = fib[1] = 1;
  for (int i = 2; i < 20; i++) fib[i] = fib[i - 1] + fib[i - 2];
  struct Case {
    const char* what;
    std::vector<uint32_t> counts;
    std::vector<uint16_t> lens;
  } cases[] = {
      {"worked example", {5, 1, 1, 3, 10, 2}, {2, 5, 5, 3, 1, 4}},
      {"four equal counts", {7, 7, 7, 7}, {2, 2, 2, 2}},
      // A leaf beats an equal-weight node: 1,1 make a node of 2 that ties with both leaves of 2.
      {"leaf wins ties", {1, 1, 2, 2}, {2, 2, 2, 2}},
      // Equal counts keep symbol order; the later symbol gets the shorter code.
      {"stable order", {1, 1, 1}, {2, 2, 1}},
      {"stable order with gaps", {4, 0, 4, 0, 4, 4, 4}, {3, 0, 3, 0, 2, 2, 2}},
      // Depth limit: relocated nodes keep their nominal depth.
      {"fibonacci at the limit", fib, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 11, 10, 8, 7, 6, 5, 4, 3, 2, 1}},
      // Were a relocated node's subtree placed from its new depth, these would get
      // 12 x 8, 11 x 4, 8, ... and an over-full 12 x 9, 9, 8, ... respectively.
      {"nominal depth, deep subtree",
       {1, 1, 2, 2, 3, 5, 7, 11, 20, 33, 55, 88, 143, 230, 373, 605, 978, 1584, 2562, 4148},
       {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 11, 10, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"nominal depth, flat bottom",
       {1, 1, 1, 1, 1, 1, 3, 5, 10, 17, 27, 43, 71, 113, 184, 297, 481, 778},
       {12, 12, 12, 12, 12, 12, 12, 12, 10, 10, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"two symbols", {0, 3, 0, 9}, {0, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    uint16_t lens[256];
    unsigned n = (unsigned)c.counts.size();
    // The result is the limit passed in, not the longest length used: the two-symbol row expects
    // 12 with lengths of 1.
    EXPECT_EQ(mhenclen(c.counts.data(), n, 12, lens), 12u) << c.what;
    for (unsigned s = 0; s < n; s++) EXPECT_EQ(lens[s], c.lens[s]) << c.what << " symbol " << s;
    EXPECT_EQ(kraft(lens, n), 4096u) << c.what;
  }
}

TEST(VexaHFCodes, WorkedExampleCodes) {
  const uint32_t counts[6] = {5, 1, 1, 3, 10, 2};
  // Canonical order, shorter codes first and symbol order within a length: 0, 10, 110, 1110,
  // 11110, 11111 go to symbols 4, 0, 3, 5, 1, 2. Codes are right-aligned.
  const hfcode want[6] = {{2, 0x2}, {5, 0x1e}, {5, 0x1f}, {3, 0x6}, {1, 0x0}, {4, 0xe}};
  hfcode codes[256];
  EXPECT_EQ(mhenctab(counts, 6, 12, codes), 12u);
  for (unsigned s = 0; s < 6; s++) {
    EXPECT_EQ(codes[s].len, want[s].len) << s;
    EXPECT_EQ(codes[s].code, want[s].code) << s;
  }
}

// With fewer than two symbols in use the table still holds a complete 1-bit code: entry 0 gets
// code 0 even if its count is 0, and the lone symbol, or entry 1 if there is none above 0, gets
// code 1. For {5} that entry lies past the counts, so the table needs room for two.
TEST(VexaHFCodes, AtMostOneSymbol) {
  struct Case {
    std::vector<uint32_t> counts;
    unsigned second;  // the entry that gets code 1
  } cases[] = {{{0, 0, 5}, 2}, {{5}, 1}, {{0, 0, 0}, 1}, {{9, 0}, 1}};
  for (const auto& c : cases) {
    hfcode codes[256];
    EXPECT_EQ(mhenctab(c.counts.data(), (unsigned)c.counts.size(), 12, codes), 1u);
    EXPECT_EQ(codes[0].len, 1);
    EXPECT_EQ(codes[0].code, 0);
    EXPECT_EQ(codes[c.second].len, 1);
    EXPECT_EQ(codes[c.second].code, 1);
  }
}

// The radix path (over 47 symbols) must give the insertion sort's order: check it
// against a reference stable ordering of the same counts.
TEST(VexaHFCodes, ManySymbolsMatchStableOrder) {
  uint64_t seed = 11;
  for (int round = 0; round < 200; round++) {
    unsigned n = 2 + fixtures::next(&seed) % 255;
    std::vector<uint32_t> counts(n);
    // Spread 3 gives many ties and zeros, 70000 passes 16 bits, and 4000000000 / n keeps the sum
    // of all counts within 32 bits.
    unsigned spread = round % 4 == 0 ? 3 : round % 4 == 1 ? 300 : round % 4 == 2 ? 70000 : 4000000000u / n;
    for (auto& c : counts) c = fixtures::next(&seed) % spread;
    // Two symbols in use at least, since a single one could not reach the full sum of 4096.
    counts[0] = counts[0] ? counts[0] : 1;
    counts[n - 1] = counts[n - 1] ? counts[n - 1] : 1;
    uint16_t lens[256];
    mhenclen(counts.data(), n, 12, lens);
    EXPECT_EQ(kraft(lens, n), 4096u) << round;
    for (unsigned s = 0; s < n; s++) {
      EXPECT_LE(lens[s], 12) << round;
      EXPECT_EQ(lens[s] == 0, counts[s] == 0) << round;
    }
    // Higher counts never get longer codes; among equal counts the higher symbol never longer.
    for (unsigned a = 0; a < n; a++)
      for (unsigned b = 0; b < n; b++) {
        // An unused symbol has length 0, which would fail the comparison as if it were the
        // shortest code.
        if (!counts[a] || !counts[b]) continue;
        if (counts[a] > counts[b] || (counts[a] == counts[b] && a > b)) {
          EXPECT_LE(lens[a], lens[b]) << round;
        }
      }
  }
}

TEST(VexaHFCodes, DecodeTablesFollowCanonicalCodes) {
  const uint32_t counts[6] = {5, 1, 1, 3, 10, 2};
  hfcode codes[256];
  mhenctab(counts, 6, 12, codes);
  unsigned char lens[6];
  // The decoder side gets lengths only, so the tables match just if both sides assign codes in the
  // same order.
  for (unsigned s = 0; s < 6; s++) lens[s] = (unsigned char)codes[s].len;
  hfdent tab[4096];
  ASSERT_EQ(mhdectab(lens, 6, 12, tab), 0);
  hfdtabc tc;
  ASSERT_EQ(mhdectabc(lens, 6, &tc), 0);
  for (unsigned s = 0; s < 6; s++) {
    // A code of l bits owns every 12-bit window that starts with it: symbol 3, code 110, owns the
    // 512 entries from 6 << 9 = 3072 to 3583.
    unsigned l = codes[s].len, first = codes[s].code << (12 - l);
    for (unsigned j = first; j < first + (1u << (12 - l)); j++) {
      EXPECT_EQ(tab[j].len, l);
      EXPECT_EQ(tab[j].sym, s);
      EXPECT_EQ(tc.len[j], l);
      // The compact form finds the symbol by adding a per-length offset to the top l bits of the
      // window; limit[l] lies above every window of that length.
      EXPECT_EQ(tc.sym[tc.first[l] + (j >> (12 - l))], s);
      EXPECT_LT(j, tc.limit[l]);
    }
  }
}

// Both builders accept complete codes only: {1, 1, 1} covers 6144 of 4096 windows, {1, 2} covers
// 3072, and a lone 1-bit code covers 2048.
TEST(VexaHFCodes, DecodeTableRejectsBadCodes) {
  struct Case {
    const char* what;
    std::vector<unsigned char> lens;
  } cases[] = {
      {"over-full", {1, 1, 1}},
      {"incomplete", {1, 2}},
      {"length 13", {1, 13}},
      {"nothing", {0, 0}},
      {"one symbol", {1}},
  };
  for (const auto& c : cases) {
    hfdent tab[4096];
    hfdtabc tc;
    EXPECT_EQ(mhdectab(c.lens.data(), (unsigned)c.lens.size(), 12, tab), -1) << c.what;
    EXPECT_EQ(mhdectabc(c.lens.data(), (unsigned)c.lens.size(), &tc), -1) << c.what;
  }
}

}  // namespace
