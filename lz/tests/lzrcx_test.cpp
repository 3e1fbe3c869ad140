// Optimal lzr encoder: exact sizes of small blocks, round trips through the lzr
// decoder, the items it chooses as a plain walker lists them, and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lzrc.h"
#include "lzrcx.h"
#include "lzrd.h"
#include "lzr_walk.h"
#include "opt_inputs.h"
#include "pooltest.h"

namespace {

class OptLzr : public OptTest {};

int compress(const bytes &in, bytes *out, int lev = 9, size_t cap = 0) {
  return encodeinto(lzrc, in, out, lev, cap ? cap : in.size() + in.size() / 8 + 256);
}

void roundtrip(const bytes &in, const char *what) {
  bytes z;
  int n = compress(in, &z);
  ASSERT_GT(n, 0) << what;
  bytes back(in.size() + 1, 0x5a);
  ASSERT_EQ(lzrdec(z.data(), (uint32_t)n, back.data(), (uint32_t)in.size()), n) << what;
  ASSERT_EQ(back[in.size()], 0x5a) << what;
  back.resize(in.size());
  ASSERT_TRUE(back == in) << what;
}

TEST_F(OptLzr, SmallBlocksHaveTheirExactSizes) {
  // Sizes as the benchmark prints them: the block and a 2-byte block length.
  struct Case {
    bytes in;
    int want;
  } cases[] = {
      {bytes(1, 'A'), 14},
      {frombytes("0123456789"), 22},
      {frombytes("abcdefghijklmnopqrst"), 34},
      {bytes(36, 'a'), 30},
      {bytes(101, 'a'), 30},
      {repeated("abcd", 25), 34},
      {repeated("hello world ", 300), 42},
  };
  for (const Case &c : cases) {
    bytes z;
    EXPECT_EQ(compress(c.in, &z) + 2, c.want) << c.in.size() << " bytes";
  }
  // "hello world " 300 times cut into 1 KiB blocks, as -b 1K does.
  const bytes hello = repeated("hello world ", 300);
  int total = 0;
  for (size_t at = 0; at < hello.size(); at += 1024) {
    const bytes blk(hello.begin() + at, hello.begin() + std::min(hello.size(), at + 1024));
    bytes z;
    total += compress(blk, &z) + 2;
  }
  EXPECT_EQ(total, 168);
}

TEST_F(OptLzr, OneByteIsTheGoldenBlock) {
  const unsigned char want[] = {0x08, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x40, 0xC0, 0xFF, 0xFF, 0xFF};
  bytes z;
  ASSERT_EQ(compress(bytes(1, 'A'), &z), 12);
  EXPECT_EQ(0, std::memcmp(z.data(), want, sizeof want));
}

TEST_F(OptLzr, EntryTakesOnlyLevel9) {
  bytes z;
  const bytes in = textbytes(1000);
  for (int lev : {0, 1, 2, 3, 8, 10, -1}) EXPECT_EQ(compress(in, &z, lev), -1) << lev;
  EXPECT_EQ(compress(bytes(), &z), 0);
}

TEST_F(OptLzr, RoundTrips) {
  for (const named &c : roundtripinputs()) roundtrip(c.in, c.what.c_str());
  roundtrip(bytes(1 << 20, 0), "1 MiB of zeros");
  // Ends in a long run: the last window's token is cut at its last node.
  bytes tail = textbytes(30000);
  tail.insert(tail.end(), 70000, 'q');
  roundtrip(tail, "text then a long run");
}

TEST_F(OptLzr, RunsOfOneByteOfEveryLength) {
  for (size_t n = 17; n <= 600; n++) roundtrip(bytes(n, 'r'), std::to_string(n).c_str());
}

// Slot bits n of offset d above 4 go to the bit area.
unsigned rawbitsof(uint32_t d) {
  if (d < 16) return 0;
  const unsigned n = 28 - (unsigned)__builtin_clz(d);
  return n > 4 ? n - 4 : 0;
}

TEST_F(OptLzr, ItemsKeepTheMatchRules) {
  struct Case {
    const char *what;
    bytes in;
    bool rawarea;  // offsets of 256 or more are expected
  } cases[] = {
      {"text", textbytes(120000), true},
      {"records", recordbytes(60000), true},
      {"16 symbols", randombytes(150000, 21, 16), true},
      {"period 7", repeated("abcdefg", 3000), false},
      {"hello", repeated("hello world ", 300), false},
  };
  for (const Case &c : cases) {
    bytes z;
    const int n = compress(c.in, &z);
    ASSERT_GT(n, 0) << c.what;
    const lzrwalk w = lzrwalkblock(z.data(), (uint32_t)n, (uint32_t)c.in.size());
    ASSERT_TRUE(w.out == c.in) << c.what;
    uint64_t raw = 0;
    int shortrep = 0, olderrep = 0, far3 = 0, far4 = 0;
    for (const lzritem &t : w.items) {
      if (t.offset > 0) {
        EXPECT_FALSE(t.offset >= 64 && t.len < 3) << c.what << " offset " << t.offset;
        EXPECT_FALSE(t.offset >= 65536 && t.len < 4) << c.what << " offset " << t.offset;
        far3 += t.offset >= 64;
        far4 += t.offset >= 65536;
        raw += rawbitsof((uint32_t)t.offset);
      }
      shortrep += t.offset == -1 && t.len == 1;
      olderrep += t.offset < -1;
    }
    EXPECT_EQ(w.rawbits, raw) << c.what;
    // The bit area is whole 64-bit words after the last word, none when empty.
    EXPECT_EQ((uint64_t)n - w.wordsend, (raw + 63) / 64 * 8) << c.what;
    EXPECT_EQ(raw > 0, c.rawarea) << c.what;
    if (c.rawarea) {
      EXPECT_GT(far3, 0) << c.what;
      EXPECT_GT(shortrep + olderrep, 0) << c.what;
    }
  }
  // Offsets from 65536 come up in a long block of few symbols.
  bytes in = randombytes(300000, 5, 8), z;
  const int n = compress(in, &z);
  const lzrwalk w = lzrwalkblock(z.data(), (uint32_t)n, (uint32_t)in.size());
  ASSERT_TRUE(w.out == in);
  int far4 = 0;
  for (const lzritem &t : w.items) {
    EXPECT_FALSE(t.offset >= 65536 && t.len < 4) << t.offset;
    far4 += t.offset >= 65536;
  }
  EXPECT_GT(far4, 0);
}

TEST_F(OptLzr, FailsCleanly) {
  bytes in = textbytes(50000), z;
  const long saved = mp_limit;
  mp_limit = 0;
  EXPECT_EQ(compress(in, &z), -1);
  mp_limit = saved;
  for (int e = 0; e < mparenas; e++) EXPECT_LE(arenanum[e], 0) << "arena " << e;
  lzparams p{};
  p.lev = 9;
  p.in = in.data();
  p.inlen = (int)(trieposmax + 1);
  z.assign(64, 0);
  p.out = z.data();
  p.outlen = (int)z.size();
  EXPECT_EQ(lzrc(&p), -1);
}

TEST_F(OptLzr, DecoderSurvivesDamagedBlocks) {
  bytes in = recordbytes(20000), z;
  const int n = compress(in, &z);
  ASSERT_GT(n, 0);
  bytes out(in.size());
  for (int cut : {0, 3, 4, 11, 12, 24, n / 3, n / 2, n - 9, n - 1}) {
    bytes t(z.begin(), z.begin() + cut);
    lzrdec(t.data(), (uint32_t)t.size(), out.data(), (uint32_t)out.size());
  }
  uint32_t seed = 1;
  for (int k = 0; k < 200; k++) {
    bytes t = z;
    seed = seed * 1103515245 + 12345;
    t[(seed >> 8) % t.size()] ^= (unsigned char)(1 + (seed >> 24) % 255);
    lzrdec(t.data(), (uint32_t)t.size(), out.data(), (uint32_t)out.size());
  }
}

TEST(OptLzrDeathTest, OutputTooSmall) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  mpstart(0x88);
  logtabini();
  const bytes in = randombytes(3000, 4);
  bytes z;
  const int n = compress(in, &z);
  ASSERT_GT(n, 0);
  // Exactly the block's size is enough; one byte less is not.
  bytes again;
  EXPECT_EQ(compress(in, &again, 9, (size_t)n), n);
  EXPECT_TRUE(again == z);
  EXPECT_EXIT(compress(in, &again, 9, (size_t)n - 1), ::testing::ExitedWithCode(255),
              "^\\.\\./dev/lz/lzopt_:lzrcx:259:Fatal: output buffer too small\n$");
}

}  // namespace
