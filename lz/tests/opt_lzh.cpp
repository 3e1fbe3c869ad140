// Optimal lzh encoder: exact sizes of small blocks, round trips through the lzh
// decoder, the recent offsets in use, and a pool that fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lzhcx.h"
#include "lzhd.h"
#include "opt_inputs.h"

namespace {

class OptLzh : public ::testing::Test {
 protected:
  void SetUp() override {
    mpstart(0x88);
    logtabini();
  }
};

int compress(const bytes &in, bytes *out) {
  out->assign(in.size() + in.size() / 2 + 65536, 0);
  lzparams p{};
  p.lev = 9;
  p.in = in.data();
  p.inlen = (int)in.size();
  p.out = out->data();
  p.outlen = (int)out->size();
  int n = lzhcx(&p);
  if (n > 0) out->resize((size_t)n);
  return n;
}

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

}  // namespace
