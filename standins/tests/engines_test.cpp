// The shared engines of the stand-in layers: LZ, adaptive range coder,
// Huffman coder, block sort and the stage chain over them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engac.h"
#include "engbwt.h"
#include "enghuf.h"
#include "englz.h"
#include "engpack.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Xorshift step: a state of 0 would stay 0 forever, so seeds must be nonzero. The fixed seed used
// below repeats the same data on every run.
uint32_t rnd(uint32_t *s) {
  *s ^= *s << 13;
  *s ^= *s >> 17;
  *s ^= *s << 5;
  return *s;
}

Bytes hex(const char *h) {
  Bytes b;
  for (; h[0] && h[1]; h += 2) {
    // Steps back one so that the loop's advance of two lands just after the space.
    if (h[0] == ' ') { h--; continue; }
    b.push_back((uint8_t)std::stoi(std::string(h, 2), nullptr, 16));
  }
  return b;
}

// Empty, tiny, random, repetitive, skewed and text-like inputs.
std::vector<Bytes> inputs() {
  // Other tests pick entries by position: 2 is the random block and 5 the text, so new inputs
  // belong at the end.
  std::vector<Bytes> v;
  uint32_t s = 7;
  v.push_back({});
  v.push_back({'q'});
  Bytes r(5000), rep(30000), skew(20000), text;
  for (auto &b : r) b = (uint8_t)rnd(&s);
  for (size_t i = 0; i < rep.size(); i++) rep[i] = (uint8_t)(i % 7 == 0 ? 'z' : 'y');
  // About nine bytes in ten are 'e'; the others spread over 40 values.
  for (auto &b : skew) b = (uint8_t)(rnd(&s) % 100 < 90 ? 'e' : rnd(&s) % 40);
  const char *w = "a block-sorting coder sorts the rotations of its block, ";
  while (text.size() < 20000) text.insert(text.end(), w, w + strlen(w));
  v.push_back(r);
  v.push_back(rep);
  v.push_back(skew);
  v.push_back(text);
  v.push_back(Bytes(300, 0));
  return v;
}

TEST(Englz, RoundTripsEverySetting) {
  // The fourth setting accepts only long matches, from 32 bytes, and the last one limits the
  // window to a single byte.
  const sti::lzcfg cfgs[] = {{12, 1, 0, 4, 65535}, {16, 8, 1, 4, 1u << 20}, {20, 256, 1, 4, 1u << 22},
                             {18, 1, 0, 32, 1u << 22}, {8, 2, 0, 4, 1}};
  for (const Bytes &in : inputs())
    for (const sti::lzcfg &c : cfgs) {
      SCOPED_TRACE("n=" + std::to_string(in.size()) + " depth=" + std::to_string(c.depth));
      // The spare byte gives the empty input a real output buffer too.
      Bytes z(sti::lzbound(in.size())), back(in.size() + 1);
      long r = sti::lzenc(in.data(), in.size(), z.data(), z.size(), &c, nullptr);
      ASSERT_GT(r, 0);
      // The decoder returns the stream bytes it consumed, not the bytes it restored, hence the
      // comparison with r.
      EXPECT_EQ(sti::lzdec(z.data(), (size_t)r, back.data(), in.size()), r);
      back.resize(in.size());
      EXPECT_TRUE(back == in);
    }
}

// Pins the stream format. In 0x15 the high digit is the literal count 1 and the low digit is the
// match length less the minimum of 4, so 5 stands for 9; 61 is the literal, 01 the offset and 00
// the end.
TEST(Englz, GoldenStream) {
  const sti::lzcfg c = {12, 1, 0, 4, 65535};
  const char *in = "aaaaaaaaaa";
  Bytes z(64);
  long r = sti::lzenc((const uint8_t *)in, 10, z.data(), z.size(), &c, nullptr);
  // A failed call leaves an empty vector, which then fails the comparison, instead of a resize to
  // a huge count.
  z.resize(r < 0 ? 0 : (size_t)r);
  EXPECT_TRUE(z == hex("15 61 01 00"));   // one literal, a 9-byte match at offset 1, end
}

// Most cases bend the golden stream by one detail. In "16 61 01 00" the match grows to 10 bytes,
// which with the literal makes 11 in a block of 10; in "15 61 02 00" the offset reaches back two
// bytes when only one has been written.
TEST(Englz, RefusesDamagedStreams) {
  struct Case {
    const char *stream;
    size_t n;
    const char *what;
  } cases[] = {
      {"15 61 00 00", 10, "offset 0"},
      {"15 61 02 00", 10, "offset before the block"},
      {"16 61 01 00", 10, "match past the block"},
      {"30 61 62", 3, "literals past the stream"},
      {"f0 ff ff", 600, "length past the stream"},
      {"15 61", 10, "offset missing"},
      {"15 61 81 81 81 81 81 81 81 81 81 81 01", 10, "offset of more than 64 bits"},
      {"", 0, "empty stream"},
  };
  for (const Case &t : cases) {
    Bytes z = hex(t.stream), out(t.n);
    EXPECT_LT(sti::lzdec(z.data(), z.size(), out.data(), t.n), 0) << t.what;
  }
}

TEST(Englz, CapacityIsHonoured) {
  // Random bytes offer the search next to nothing, so half their size cannot hold the result and
  // the encoder must report that.
  Bytes in = inputs()[2], z(in.size() / 2);
  const sti::lzcfg c = {12, 1, 0, 4, 65535};
  EXPECT_LT(sti::lzenc(in.data(), in.size(), z.data(), z.size(), &c, nullptr), 0);
}

TEST(Engac, RoundTripsBothOrders) {
  for (const Bytes &in : inputs())
    for (int order : {0, 1})
      for (int shift : {4, 5}) {
        Bytes z(sti::acbound(in.size())), back(in.size() + 1);
        long r = sti::accomp(in.data(), in.size(), z.data(), z.size(), order, shift);
        ASSERT_GT(r, 0);
        EXPECT_EQ(z[0], 0);   // the first byte carries nothing
        EXPECT_EQ(sti::acdecomp(z.data(), (size_t)r, back.data(), in.size(), order, shift), r);
        back.resize(in.size());
        EXPECT_TRUE(back == in);
        // Half a stream has to be refused, not decoded into wrong bytes. The size guard leaves out
        // the empty and the one-byte input.
        if (in.size() > 2) EXPECT_LT(sti::acdecomp(z.data(), (size_t)r / 2, back.data(), in.size(), order, shift), 0);
      }
}

TEST(Enghuf, LengthsStayWithinTheLimit) {
  uint64_t freq[256] = {0};
  uint64_t a = 1, b = 1;
  // Fibonacci counts make a plain Huffman tree as deep as possible, up to 39 levels for 40
  // symbols, so each limit below really has to shorten codes.
  for (int s = 0; s < 40; s++) { freq[s] = a; uint64_t t = a + b; a = b; b = t; }   // Fibonacci counts
  for (int maxlen : {9, 11, 12, 15}) {
    uint8_t len[256];
    sti::huflengths(freq, 256, maxlen, len);
    uint64_t kraft = 0;
    for (int s = 0; s < 256; s++) {
      EXPECT_LE(len[s], maxlen);
      EXPECT_EQ(len[s] != 0, freq[s] != 0);
      // Sums the Kraft terms in units of 2^-15: a 15-bit code adds 1, a 9-bit code 64. A total
      // above 2^15 would mean that no prefix code has these lengths.
      if (len[s]) kraft += 1ull << (15 - len[s]);
    }
    EXPECT_LE(kraft, 1ull << 15);
  }
}

TEST(Enghuf, RoundTripsAndRefusesDamage) {
  for (const Bytes &in : inputs())
    for (int maxlen : {9, 12, 15}) {
      // The first 129 bytes are the limit and 256 code lengths at two per byte; two bytes per
      // symbol then cover codes of up to 15 bits.
      Bytes z(129 + in.size() * 2 + 8), back(in.size() + 1);
      long r = sti::hufcomp(in.data(), in.size(), z.data(), z.size(), maxlen);
      ASSERT_GT(r, 0);
      EXPECT_EQ(sti::hufdecomp(z.data(), (size_t)r, back.data(), in.size()), r);
      back.resize(in.size());
      EXPECT_TRUE(back == in);
      // Keeps the whole length table and cuts the code bits in half, so the refusal must come from
      // the missing data.
      if (in.size() > 8) EXPECT_LT(sti::hufdecomp(z.data(), 129 + ((size_t)r - 129) / 2, back.data(), in.size()), 0);
    }
  // Only two codes of one bit can exist, yet this table claims 256 of them.
  Bytes bad(200, 0x11);   // every symbol 1 bit long: not a prefix code
  bad[0] = 12;
  Bytes out(10);
  EXPECT_LT(sti::hufdecomp(bad.data(), bad.size(), out.data(), out.size()), 0);
}

TEST(Engbwt, MatchesTheSorterAndInverts) {
  const char *text = "banana_abracadabra";
  Bytes out(18), back(18);
  uint32_t pidx;
  ASSERT_TRUE(sti::bwtfwd((const uint8_t *)text, 18, out.data(), &pidx));
  EXPECT_EQ(std::string(out.begin(), out.end()), "aarnd_rcnbaaaaaabb");
  // The index is the place of the whole text among its sorted tails, counted from 1: one tail
  // starts with '_', eight with 'a', and the text comes first among those with 'b', giving 1 + 8 +
  // 1 = 10.
  EXPECT_EQ(pidx, 10u);
  ASSERT_TRUE(sti::bwtinv(out.data(), 18, pidx, back.data()));
  EXPECT_EQ(std::string(back.begin(), back.end()), text);
  // Valid indexes run from 1 to the block length, so 0 and 19 are the nearest values outside.
  EXPECT_FALSE(sti::bwtinv(out.data(), 18, 0, back.data()));
  EXPECT_FALSE(sti::bwtinv(out.data(), 18, 19, back.data()));
  for (uint32_t p = 1; p <= 18; p++) sti::bwtinv(out.data(), 18, p, back.data());   // any index stays inside
}

TEST(Engbwt, MoveToFrontInverts) {
  // Both transforms work in place, so the untouched input is kept for the comparison.
  Bytes in = inputs()[5], t(in);
  sti::mtfenc(t.data(), t.size());
  sti::mtfdec(t.data(), t.size());
  EXPECT_TRUE(t == in);
}

// Tries all 16 combinations of the stages on each input, including the chain with every stage off.
// The decoder gets no configuration, so the stream itself has to tell which stages to undo.
TEST(Engpack, EveryChainRoundTrips) {
  for (const Bytes &in : inputs())
    for (int lz : {0, 1})
      for (int bwt : {0, 1})
        for (int ent : {sti::PK_NONE, sti::PK_AC0, sti::PK_AC1, sti::PK_HUF}) {
          SCOPED_TRACE("n=" + std::to_string(in.size()) + " lz=" + std::to_string(lz) + " bwt=" +
                       std::to_string(bwt) + " ent=" + std::to_string(ent));
          sti::pkcfg c = {};
          c.lz = lz;
          c.lzc = {14, 4, 1, 4, 1u << 16};
          c.bwt = bwt;
          c.ent = ent;
          c.shift = 5;
          c.hufmax = 12;
          Bytes z(sti::pkbound(in.size())), back(in.size() + 1);
          long r = sti::pkcomp(in.data(), in.size(), z.data(), z.size(), &c, nullptr);
          ASSERT_GT(r, 0);
          ASSERT_LE((size_t)r, sti::pkbound(in.size()));
          EXPECT_EQ(sti::pkdecomp(z.data(), (size_t)r, back.data(), in.size()), r);
          back.resize(in.size());
          EXPECT_TRUE(back == in);
        }
}

TEST(Engpack, StoresWhatDoesNotShrink) {
  Bytes in = inputs()[2], z(in.size() + 1), back(in.size());
  sti::pkcfg c = {};
  c.lz = true;
  c.lzc = {12, 1, 0, 4, 65535};
  c.ent = sti::PK_HUF;
  c.hufmax = 12;
  // A stored block costs one byte more than its data: 5000 random bytes give 5001, behind a
  // leading 0.
  ASSERT_EQ(sti::pkcomp(in.data(), in.size(), z.data(), z.size(), &c, nullptr), (long)in.size() + 1);
  EXPECT_EQ(z[0], 0);
  Bytes tiny(in.size());
  // One byte less than the stored form needs must fail, since no smaller form exists for this
  // input.
  EXPECT_LT(sti::pkcomp(in.data(), in.size(), tiny.data(), tiny.size(), &c, nullptr), 0);
}

// Each stream breaks a different header rule. In "01 0a" the LZ length of 10 equals the block,
// though this stage is kept only when it shrinks; in "02 20" the sort index is 32 for a block of
// 3.
TEST(Engpack, RefusesDamagedHeaders) {
  struct Case {
    const char *stream;
    size_t n;
    const char *what;
  } cases[] = {
      {"00 61 62", 3, "stored block short"},
      {"01 0a 15 61 01 00", 10, "LZ length not below the block"},
      {"01", 10, "LZ length missing"},
      {"02 20 00 00", 3, "sort index past the block"},
      {"04 00 00", 3, "adaptive coder with shift 0"},
      {"30", 3, "no stage at all"},
      {"", 0, "empty stream"},
  };
  for (const Case &t : cases) {
    // The extra byte keeps the output pointer valid in the case with n = 0.
    Bytes z = hex(t.stream), out(t.n + 1);
    EXPECT_LT(sti::pkdecomp(z.data(), z.size(), out.data(), t.n), 0) << t.what;
  }
}

}  // namespace
