/*
 * Checks the delta, zigzag, prefix-sum and split transforms on 32- and 64-bit arrays, first
 * against hand-worked values and then on seeded random data at short lengths. A transform's output
 * or bit width is compared, then the inverse runs with the same start value, and the same
 * increment where there is one, and must give back the input. The delta and zigzag inverses work
 * in place, so the random test copies the output before undoing it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bitutil.h"

namespace {

using V32 = std::vector<uint32_t>;

TEST(SupportBitutil, DeltaGoldens) {
  // An output is in[i] - in[i-1] - inc, with s standing in for the element before the first, and
  // bits is the width of the widest output. For 5 7 7 10 10 30 with s = 1 and inc = 0 this gives 4
  // 2 0 3 0 20, and 20 needs 5 bits.
  struct Case {
    V32 in;
    uint32_t s, inc;
    V32 out;
    unsigned bits;
  } cases[] = {
      {{1, 2, 3}, 0, 1, {0, 0, 0}, 0},
      {{}, 7, 1, {}, 0},
      {{5, 7, 7, 10, 10, 30}, 1, 0, {4, 2, 0, 3, 0, 20}, 5},
      {{5, 4}, 5, 0, {0, 0xFFFFFFFFu}, 32},
      {{10, 20, 30, 40, 50}, 0, 10, {0, 0, 0, 0, 0}, 0},
  };
  for (const Case &c : cases) {
    V32 out(c.in.size());
    EXPECT_EQ(bitdelta32(c.in.data(), (unsigned)c.in.size(), out.data(), c.s, c.inc), c.bits);
    EXPECT_EQ(out, c.out);
    V32 back = out;
    // The undo must add modulo 2^32: in the row 5 4 the second delta is 0xFFFFFFFF, and 5 plus
    // that wraps back to 4.
    bitundx32(back.data(), (unsigned)back.size(), c.s, c.inc);
    EXPECT_EQ(back, c.in);
    // The read-only forms agree with the writing one.
    if (c.inc == 0) EXPECT_EQ(bitd32(c.in.data(), (unsigned)c.in.size(), c.s), c.bits);
    if (c.inc == 1) EXPECT_EQ(bitd132(c.in.data(), (unsigned)c.in.size(), c.s), c.bits);
  }
}

TEST(SupportBitutil, BitLengths) {
  const uint32_t a[] = {5, 7, 7, 10};
  // Starts nonzero so that the 0 expected at the end must have been stored by the calls that run
  // while the table below is initialized.
  uint32_t z = 99;
  struct Case {
    const char *name;
    unsigned got, want;
  } cases[] = {
      {"bit32", bit32(a, 4), 4},
      {"bit32 empty", bit32(a, 0), 0},
      {"bitf32", bitf32(a, 4, 1), 4},          // 10 - 1 = 9
      {"bitf32 equal", bitf32(a, 4, 10), 0},
      {"bitf32 empty", bitf32(a, 0, 1), 0},
      {"bitf132", bitf132(a, 4, 1), 3},        // 10 - 1 - 4 = 5
      {"bitf132 zero", bitf132(a, 4, 6), 0},
      {"bitd32", bitd32(a, 4, 1), 3},          // 4 2 0 3
      {"bitd32 tail only", bitd32(a, 3, 1), 3},  // 4 2 0
      {"bitd132", bitd132(a, 4, 1), 32},       // 3 1 -1 2
      {"bitd132 increasing", bitd132(a, 2, 0), 3},  // 4 1
      {"bitfm32", bitfm32(a, 4, &z), 4},
      {"bitf1m32", bitf1m32(a, 3, &z), 3},
      {"bitz32", bitz32(a, 4, 1), 4},          // zigzag 8 4 0 6
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  EXPECT_EQ(z, 0u);
}

TEST(SupportBitutil, ZigzagGoldens) {
  // Zigzag maps d to 2d when d is not negative and to -2d - 1 otherwise, so 3 becomes 6 and -2
  // becomes 3. The last delta, 0x80000000 - 2 = 0x7FFFFFFE, doubles to 0xFFFFFFFC and takes all 32
  // bits.
  V32 in = {0, 1, 0xFFFFFFFFu, 2, 0x80000000u};
  V32 out(in.size());
  // deltas 0, 1, -2, 3, 0x7FFFFFFE
  EXPECT_EQ(bitzigzag32(in.data(), (unsigned)in.size(), out.data(), 0), 32u);
  EXPECT_EQ(out, (V32{0, 2, 3, 6, 0xFFFFFFFCu}));
  EXPECT_EQ(bitz32(in.data(), (unsigned)in.size(), 0), 32u);
  EXPECT_EQ(bitunzigzag32(out.data(), (unsigned)out.size(), 0), 0x80000000u);
  EXPECT_EQ(out, in);
  // With start 2 the last delta is 2^63 - 1, which doubles to 2^64 - 2 and so needs 64 bits.
  std::vector<uint64_t> in64 = {3, 1, 1ull << 63}, out64(3);
  EXPECT_EQ(bitzigzag64(in64.data(), 3, out64.data(), 2), 64u);
  EXPECT_EQ(out64[0], 2u);  // +1
  EXPECT_EQ(out64[1], 3u);  // -2
  EXPECT_EQ(bitunzigzag64(out64.data(), 3, 2), 1ull << 63);
  EXPECT_EQ(out64, in64);
}

TEST(SupportBitutil, PrefixSums) {
  V32 p = {1, 2, 3, 4, 5};
  // The return values differ: bitund32 and bitund64 give the position past the last element,
  // bitund132 the last sum, or the start value when the length is 0.
  EXPECT_EQ(bitund32(p.data(), 5, 10), p.data() + 5);
  EXPECT_EQ(p, (V32{11, 13, 16, 20, 25}));
  p = {0, 0, 0};
  // One is added per element on top of the stored delta, so three zeros after 4 become 5 6 7.
  EXPECT_EQ(bitund132(p.data(), 3, 4), 7u);
  EXPECT_EQ(p, (V32{5, 6, 7}));
  EXPECT_EQ(bitund132(p.data(), 0, 4), 4u);
  std::vector<uint64_t> q = {1, 1ull << 40};
  EXPECT_EQ(bitund64(q.data(), 2, 1), q.data() + 2);
  EXPECT_EQ(q[1], (1ull << 40) + 2);
}

// Every length through two groups of four and a tail, random data: each
// inverse restores its transform.
TEST(SupportBitutil, RoundTripsAtEveryTailLength) {
  std::mt19937_64 rng(7);
  for (unsigned n = 0; n <= 11; n++) {
    V32 a(n), o(n), b;
    std::vector<uint64_t> a64(n), o64(n), b64;
    uint64_t acc = 0;
    for (unsigned i = 0; i < n; i++) {
      acc += rng() % 1000;
      // Every third element is unrelated to its neighbours, so deltas of either sign and wrapping
      // ones turn up among the small steps of acc.
      a[i] = (uint32_t)(i % 3 ? acc : rng());
      a64[i] = i % 3 ? acc : rng();
    }
    uint32_t s = (uint32_t)rng();

    bitdelta32(a.data(), n, o.data(), s, 3);
    b = o;
    bitundx32(b.data(), n, s, 3);
    EXPECT_EQ(b, a) << "delta32 n=" << n;

    bitdelta64(a64.data(), n, o64.data(), s, 5);
    b64 = o64;
    bitundx64(b64.data(), n, s, 5);
    EXPECT_EQ(b64, a64) << "delta64 n=" << n;

    unsigned bits = bitzigzag32(a.data(), n, o.data(), s);
    EXPECT_EQ(bits, bitz32(a.data(), n, s)) << n;
    b = o;
    bitunzigzag32(b.data(), n, s);
    EXPECT_EQ(b, a) << "zigzag32 n=" << n;

    bitzigzag64(a64.data(), n, o64.data(), s);
    b64 = o64;
    bitunzigzag64(b64.data(), n, s);
    EXPECT_EQ(b64, a64) << "zigzag64 n=" << n;

    V32 hi(n), lo(n);
    std::vector<uint64_t> lo64(n);
    bitdouble(a64.data(), n, hi.data(), lo64.data());
    bitundouble(hi.data(), lo64.data(), n, b64.data());
    EXPECT_EQ(b64, a64) << "double n=" << n;

    bitzdouble(a64.data(), n, hi.data(), lo64.data());
    // The low part keeps 36 bits, which leaves the top 28 for the high word.
    for (unsigned i = 0; i < n; i++) EXPECT_LT(lo64[i], 1ull << 36);
    bitzundouble(hi.data(), lo64.data(), n, b64.data());
    EXPECT_EQ(b64, a64) << "zdouble n=" << n;

    bitfloat(a.data(), n, hi.data(), lo.data());
    for (unsigned i = 0; i < n; i++) EXPECT_LT(hi[i] | lo[i], 1u << 16);
    // b still equals a from the zigzag step; clearing it makes the comparison depend on what
    // bitunfloat writes.
    b.assign(n, 0);
    bitunfloat(hi.data(), lo.data(), n, b.data());
    EXPECT_EQ(b, a) << "float n=" << n;
  }
}

TEST(SupportBitutil, DoubleSplits) {
  const uint64_t one = 0x3FF0000000000000ull;  // 1.0: biased exponent 1023
  uint32_t hi;
  uint64_t lo;
  bitdouble(&one, 1, &hi, &lo);
  EXPECT_EQ(hi, 0x3FF00000u);
  EXPECT_EQ(lo, 0u);
  // The split falls after the seventh hex digit: 0x3FF0000 goes to the high word, less 1023 and
  // zigzagged, and 0x123456789 stays low.
  const uint64_t v = 0x3FF0000123456789ull;
  bitzdouble(&v, 1, &hi, &lo);
  EXPECT_EQ(hi, 2u * (0x3FF0000u - 1023));  // zigzag of a positive value
  EXPECT_EQ(lo, 0x123456789ull);
  const uint64_t small = 0;  // (0 >> 36) - 1023 = -1023 -> 2045
  bitzdouble(&small, 1, &hi, &lo);
  EXPECT_EQ(hi, 2045u);
  const uint32_t f = 0x3F800001u;
  uint32_t fh, fl;
  bitfloat(&f, 1, &fh, &fl);
  EXPECT_EQ(fh, 0x3F80u);
  EXPECT_EQ(fl, 1u);
}

}  // namespace
