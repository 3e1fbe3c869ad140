// Optimal lzh encoder: exact sizes of small blocks, round trips through the lzh
// decoder, the recent offsets in use, and a pool that fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lzhcx.h"
#include "lzhd.h"
#include "opt_inputs.h"
#include "pooltest.h"

namespace {

class OptLzh : public OptTest {};

int compress(const bytes &in, bytes *out) { return encodeinto(lzhcx, in, out, 9, in.size() + in.size() / 2 + 65536); }

void roundtrip(const bytes &in, const char *what) {
  bytes z;
  int n = compress(in, &z);
  ASSERT_GT(n, 0) << what;
  bytes back(in.size() + 1, 0x5a);
  ASSERT_EQ(lzhdec(z.data(), (uint32_t)n, back.data(), (uint32_t)in.size(), 9), n) << what;
  back.resize(in.size());
  ASSERT_TRUE(back == in) << what;
}

TEST_F(OptLzh, SmallBlocksHaveTheirExactSizes) {
  // Sizes as the benchmark prints them: the stream and a 2-byte block length.
  struct Case {
    bytes in;
    int want;
  } cases[] = {
      {bytes(1, 'x'), 77},
      {frombytes("0123456789"), 86},
      {frombytes("abcdefghijklmnopqrst"), 96},
      {bytes(36, 'a'), 129},
      {repeated("abcd", 25), 164},
  };
  for (const Case &c : cases) {
    bytes z;
    EXPECT_EQ(compress(c.in, &z) + 2, c.want) << c.in.size() << " bytes";
  }
}

TEST_F(OptLzh, RoundTrips) {
  bytes z;
  EXPECT_EQ(compress(bytes(), &z), 0);
  for (const named &c : roundtripinputs()) roundtrip(c.in, c.what.c_str());
}

TEST_F(OptLzh, RunsOfOneByteOfEveryLength) {
  for (size_t n = 17; n <= 8200; n = n == 600 ? 8190 : n + 1) roundtrip(bytes(n, 'r'), std::to_string(n).c_str());
}

TEST_F(OptLzh, FailsCleanly) {
  bytes in = textbytes(50000), z;
  // The pool refuses every block: the call fails and holds nothing.
  const long saved = mp_limit;
  mp_limit = 0;
  EXPECT_EQ(compress(in, &z), -1);
  mp_limit = saved;
  for (int e = 0; e < mparenas; e++) EXPECT_LE(arenanum[e], 0) << "arena " << e;
  // Positions must stay below the trie's limit.
  lzparams p{};
  p.lev = 9;
  p.in = in.data();
  p.inlen = (int)(trieposmax + 1);
  p.out = z.data();
  p.outlen = (int)z.size();
  EXPECT_EQ(lzhcx(&p), -1);
  // An output too small for the stream.
  z.assign(100, 0);
  p.inlen = (int)in.size();
  p.out = z.data();
  p.outlen = (int)z.size();
  EXPECT_EQ(lzhcx(&p), -1);
}

TEST_F(OptLzh, DecoderSurvivesDamagedStreams) {
  bytes in = recordbytes(20000), z;
  int n = compress(in, &z);
  ASSERT_GT(n, 0);
  std::vector<unsigned char> out(in.size());
  for (int cut : {1, 10, 24, n / 3, n / 2, n - 31, n - 1}) {
    bytes t(z.begin(), z.begin() + cut);
    lzhdec(t.data(), (uint32_t)t.size(), out.data(), (uint32_t)out.size(), 9);
  }
  uint32_t seed = 1;
  for (int k = 0; k < 200; k++) {
    bytes t = z;
    seed = seed * 1103515245 + 12345;
    t[(seed >> 8) % t.size()] ^= (unsigned char)(1 + (seed >> 24) % 255);
    lzhdec(t.data(), (uint32_t)t.size(), out.data(), (uint32_t)out.size(), 9);
  }
}

}  // namespace
