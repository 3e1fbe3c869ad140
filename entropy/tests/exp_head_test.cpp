// Table header of the experimental ANS coders: golden bytes, round trips, damage.
#include <gtest/gtest.h>

#include <vector>

#include "head_brisal.h"
#include "vexahf_fixtures.h"

namespace {

using fixtures::bytes;
using fixtures::fromhex;

TEST(HeadBrisal, GoldenBytes) {
  struct Case {
    const char *what;
    std::vector<uint16_t> t;
    const char *hex;
  };
  // Values up to 127 take one byte. Larger ones take two, high byte first with its top bit set:
  // 300 is 012c and becomes 812c. A run of zeros is a 00 and then its length less one in the same
  // coding, so three zeros give 00 02 and 129 give 00 8080.
  const Case cases[] = {
      {"one byte values", {1, 127}, "02 01 7f"},
      {"two byte values", {128, 32767, 300}, "03 8080 ffff 812c"},
      {"a single zero", {5, 0, 6}, "03 05 0000 06"},
      {"a run inside", {1, 0, 0, 0, 2}, "05 01 0002 02"},
      {"trailing zeros", {7, 0, 0}, "03 07 0001"},
      {"only zeros", {0}, "01 0000"},
      {"a run of 129 (two-byte length)", [] {
         std::vector<uint16_t> t(130, 0);
         t[0] = 9;
         return t;
       }(),
       "82 09 00 8080"},
      {"256 entries wrap the count", [] {
         std::vector<uint16_t> t(256, 0);
         t[255] = 16;
         return t;
       }(),
       "00 00 80fe 10"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    bytes out(1 + 2 * 256 + 8, 0xee);
    unsigned char *e = headwrx(c.t.data(), (int)c.t.size(), out.data());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(bytes(out.data(), e), fromhex(c.hex));

    bytes in = fromhex(c.hex);
    uint16_t t[256];
    int n = -1;
    const unsigned char *p = headrdx(t, in.data(), &n);
    // The reader gets no input length, so stopping exactly at the end shows that it found the end
    // from the entry count alone.
    ASSERT_EQ(p, in.data() + in.size());
    ASSERT_EQ(n, (int)c.t.size());
    // t starts uninitialised, so this also checks that the reader clears the entries from n up to
    // 255.
    for (int i = 0; i < 256; i++) EXPECT_EQ(t[i], i < n ? c.t[i] : 0) << i;
    EXPECT_EQ(cbsum(t, n), cbsum(c.t.data(), n));
  }
}

TEST(HeadBrisal, RandomTablesRoundTrip) {
  uint64_t seed = 7;
  for (int k = 0; k < 200; k++) {
    int n = 1 + (int)(fixtures::next(&seed) % 256);
    std::vector<uint16_t> t(n);
    for (auto &v : t) {
      uint32_t r = fixtures::next(&seed);
      // Mixes zeros, values below 128 and values up to 32767, so that runs and both value widths
      // occur in one table.
      v = (uint16_t)(r % 3 == 0 ? 0 : r % 3 == 1 ? r >> 20 & 127 : r >> 17 & 32767);
    }
    bytes out(1 + 2 * 256);
    unsigned char *e = headwrx(t.data(), n, out.data());
    ASSERT_NE(e, nullptr);
    // No entry costs more than two bytes, and a lone zero costs just that: the table {0} takes 3
    // bytes.
    ASSERT_LE(e - out.data(), 1 + 2 * n);
    uint16_t back[256];
    int m;
    ASSERT_EQ(headrdx(back, out.data(), &m), e);
    ASSERT_EQ(m, n);
    for (int i = 0; i < n; i++) ASSERT_EQ(back[i], t[i]);
  }
}

TEST(HeadBrisal, RefusesWhatItCannotCode) {
  // The two-byte form has 15 bits for the value, so 32768 is the first that does not fit.
  uint16_t big[2] = {1, 32768};
  bytes out(600);
  EXPECT_EQ(headwrx(big, 2, out.data()), nullptr);
  EXPECT_EQ(headwrx(big, 0, out.data()), nullptr);
  // big holds two entries, so the count has to be refused before the table is read.
  EXPECT_EQ(headwrx(big, 257, out.data()), nullptr);
}

TEST(HeadBrisal, DamagedHeaders) {
  struct Case {
    const char *what;
    const char *hex;
  };
  // Each run overshoots its table: 5 and two zeros make 3 entries where 2 are announced, 812b
  // means 299 + 1 zeros, and 8100 means 257.
  const Case cases[] = {
      {"run past the entry count", "02 05 0001"},
      {"run of 300 in 3 entries", "03 00 812b"},
      {"run past 256 entries", "00 00 8100"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    bytes in = fromhex(c.hex);
    in.resize(1 + 2 * 256, 0);  // the most a header read may take
    uint16_t t[256];
    int n;
    EXPECT_EQ(headrdx(t, in.data(), &n), nullptr);
  }
}

}  // namespace
