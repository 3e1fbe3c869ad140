// The in-house adapters over stand-in kits: libzling's memory source and
// sink, the zlibh and subotin drivers, and the rowless range-coder drivers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "libzling_utils_mem.h"
#include "rcshdrv.h"
#include "subdrv.h"
#include "vecrcdrv.h"
#include "zlibhdrv.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Xorshift step that updates the caller's state in place. A state of 0 would stay 0 for good, so
// seeds must be nonzero.
uint32_t rnd(uint32_t *s) {
  *s ^= *s << 13;
  *s ^= *s >> 17;
  *s ^= *s << 5;
  return *s;
}

// The order matters, because other tests pick the random block as [2] and the text as [4]. The
// phrase is 50 bytes long, so 600 copies make the text exactly 30000 bytes.
std::vector<Bytes> inputs() {
  uint32_t s = 3;
  Bytes r(9000), rep(40000, 'k'), text;
  for (auto &b : r) b = (uint8_t)rnd(&s);
  const char *w = "range coders code each bit of a byte down a tree, ";
  while (text.size() < 30000) text.insert(text.end(), w, w + strlen(w));
  return {Bytes(), Bytes(1, 0xA5), r, rep, text};
}

TEST(OutsideStandDrivers, RowlessRangeCodersRoundTrip) {
  struct Case {
    const char *name;
    int (*bound)(int);
    int (*enc)(unsigned char *, int, unsigned char *);
    int (*dec)(unsigned char *, int, unsigned char *, int);
  } cases[] = {{"vecrc", vecrcbound, vecrcenc, vecrcdec}, {"rcsh", rcshbound, rcshc, rcshd}};
  for (const Case &c : cases)
    for (Bytes in : inputs()) {
      SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(in.size()));
      // An empty vector may have a null data(); reserving one byte gives the coder real storage
      // while the size stays 0.
      in.reserve(1);
      // The encoder is not told its capacity, so the bound must cover its worst case. The spare
      // byte in back serves the empty input and is trimmed before comparing.
      Bytes z((size_t)c.bound((int)in.size())), back(in.size() + 1);
      int r = c.enc(in.data(), (int)in.size(), z.data());
      ASSERT_GT(r, 0);
      EXPECT_EQ(z[0], 0);   // the decoder skips the first byte
      // The decoder returns the stream bytes it consumed, not the bytes it produced, hence r.
      EXPECT_EQ(c.dec(z.data(), r, back.data(), (int)in.size()), r);
      back.resize(in.size());
      EXPECT_TRUE(back == in);
      Bytes cut(z.begin(), z.begin() + r / 2);
      cut.reserve(1);
      // Only the 9000, 40000 and 30000 byte inputs must report the halved stream with a negative
      // result.
      if (in.size() > 4) EXPECT_LT(c.dec(cut.data(), (int)cut.size(), back.data(), (int)in.size()), 0);
    }
}

TEST(OutsideStandDrivers, MemorySourceDeliversWhatIsLeft) {
  unsigned char data[5] = {1, 2, 3, 4, 5}, buf[8];
  MemInputter src(data, 5);
  EXPECT_FALSE(src.IsEnd());
  EXPECT_EQ(src.GetData(buf, 3), 3u);
  // Three of five bytes are gone, so a request for 8 yields 4 and 5 at the start of buf.
  EXPECT_EQ(src.GetData(buf, 8), 2u);
  EXPECT_EQ(buf[1], 5);
  EXPECT_TRUE(src.IsEnd());
  EXPECT_EQ(src.GetData(buf, 8), 0u);
  EXPECT_FALSE(src.IsErr());
  EXPECT_EQ(src.GetInputSize(), 5u);
}

TEST(OutsideStandDrivers, MemorySinkDropsAndReportsOverflow) {
  unsigned char out[4] = {0}, data[6] = {9, 8, 7, 6, 5, 4};
  MemOutputter sink(out, 4);
  EXPECT_EQ(sink.PutData(data, 3), 3u);
  EXPECT_FALSE(sink.IsErr());
  // One byte of room is left: data[0] lands in out[3], the other two are dropped and the error
  // flag is raised.
  EXPECT_EQ(sink.PutData(data, 3), 1u);
  EXPECT_TRUE(sink.IsErr());
  EXPECT_EQ(out[3], 9);
  EXPECT_EQ(sink.GetOutputSize(), 4u);
}

// A stream that does not fit its sink is a failed call, not a short success.
TEST(OutsideStandDrivers, ZlingFailsOnTruncation) {
  Bytes in = inputs()[4], z(in.size()), back(in.size());
  uint64_t r = zling_compress(2, in.data(), in.size(), z.data(), z.size());
  ASSERT_GT(r, 0u);
  EXPECT_EQ(zling_decompress(z.data(), r, back.data(), back.size()), in.size());
  EXPECT_TRUE(back == in);
  // One byte too few at any of the three places, packed output, stream or decoded output, must
  // give 0.
  Bytes small(r - 1);
  EXPECT_EQ(zling_compress(2, in.data(), in.size(), small.data(), small.size()), 0u);
  EXPECT_EQ(zling_decompress(z.data(), r - 1, back.data(), back.size()), 0u);
  EXPECT_EQ(zling_decompress(z.data(), r, back.data(), back.size() - 1), 0u);
}

TEST(OutsideStandDrivers, ZlibhPiecesMeetAtTheirBoundaries) {
  // The sizes sit around multiples of 13312: one below, exact, one above, twice it, and 40000,
  // which is three pieces plus 64 bytes.
  for (size_t n : {13311u, 13312u, 13313u, 26624u, 40000u}) {
    SCOPED_TRACE(n);
    Bytes in(n), z((size_t)zlibhbound((int)n)), back(n);
    uint32_t s = (uint32_t)n;
    for (auto &b : in) b = (uint8_t)("etaoin shrdlu"[rnd(&s) % 13]);
    int r = zlibhcompress(in.data(), (int)n, z.data());
    ASSERT_GT(r, 0);
    EXPECT_LT(r, (int)n);
    EXPECT_EQ(zlibhdecompress(z.data(), r, back.data(), (int)n), r);
    EXPECT_TRUE(back == in);
    EXPECT_LT(zlibhdecompress(z.data(), r / 2, back.data(), (int)n), 0);
  }
  unsigned char none = 0;
  EXPECT_EQ(zlibhcompress(&none, 0, &none), 0);
}

TEST(OutsideStandDrivers, SubotinFailsBlocksThatDoNotShrink) {
  Bytes in = inputs()[2], z(in.size());
  EXPECT_EQ(subenc(in.data(), (int)in.size(), z.data(), (int)z.size(), 256), 0);
  Bytes t = inputs()[4], zt(t.size()), back(t.size());
  int r = subenc(t.data(), (int)t.size(), zt.data(), (int)zt.size(), 256);
  ASSERT_GT(r, 0);
  // The lengths are crossed here: the second argument is the decoded size and the fourth the
  // stream size. Success is 0, not a byte count.
  EXPECT_EQ(subdec(zt.data(), (int)t.size(), back.data(), r, 256), 0);
  EXPECT_TRUE(back == t);
  testing::internal::CaptureStderr();
  EXPECT_LT(subdec(zt.data(), (int)t.size(), back.data(), r / 2, 256), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Decode error: Could not input compressed data\n");
}

}  // namespace
