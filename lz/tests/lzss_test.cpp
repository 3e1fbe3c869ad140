// The LZSS codec: golden groups, round trips with both chain depths, the
// 32 MiB segments, and the bounded decoder on damaged streams.
#include <gtest/gtest.h>

#include <random>

#include "lzss.h"
#include "lztestutil.h"

using namespace lztest;

namespace {

Bytes lzssenc(const Bytes &in, int depth) {
  Bytes out(in.size() + in.size() / 8 + 64);
  int n = lzss_encode(in.data(), (int)in.size(), out.data(), depth);
  EXPECT_GE(n, 0);
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}

int lzssdec(const Bytes &s, size_t outlen, Bytes *out) {
  unsigned char *in = new unsigned char[s.size() ? s.size() : 1];
  if (!s.empty()) std::memcpy(in, s.data(), s.size());
  Bytes buf(GUARD + outlen + GUARD, GUARDBYTE);
  int r = lzss_decode(in, (int)s.size(), buf.data() + GUARD, (int)outlen);
  delete[] in;
  for (size_t k = 0; k < GUARD; k++) {
    EXPECT_EQ(buf[k], GUARDBYTE);
    EXPECT_EQ(buf[GUARD + outlen + k], GUARDBYTE);
  }
  out->assign(buf.begin() + GUARD, buf.begin() + (ptrdiff_t)(GUARD + outlen));
  return r;
}

TEST(Lzss, GoldenStreams) {
  struct Case {
    const char *in, *stream;
  } cases[] = {
      {"x", "00 78"},
      {"abc", "00 61 62 63"},
      // Position 0 is never a source: the first match starts at 4 (5 bytes, 3 back).
      {"abcabcabc", "10 61 62 63 61 82 00 00"},
      // Nine literals: a full group, then a group of one.
      {"abcdefghi", "00 61 62 63 64 65 66 67 68 00 69"},
  };
  for (const Case &c : cases) {
    const Bytes in(c.in, c.in + std::strlen(c.in));
    for (int depth : {0, 1}) {
      EXPECT_EQ(lzssenc(in, depth), hexbytes(c.stream)) << c.in;
      Bytes back;
      EXPECT_EQ(lzssdec(hexbytes(c.stream), in.size(), &back), (int)in.size());
      EXPECT_EQ(back, in);
    }
  }
  Bytes none(4, 0xee);
  EXPECT_EQ(lzss_encode(none.data(), 0, none.data(), 0), 0);
  Bytes back;
  EXPECT_EQ(lzssdec({}, 0, &back), 0);
}

TEST(Lzss, RoundTrips) {
  const Bytes ins[] = {randbytes(1, 1), randbytes(70000, 2), text(40000, 3), Bytes(100000, 0),
                       periodic(50000, 7, 4), periodic(300000, 100000, 5)};
  for (const Bytes &in : ins) {
    for (int depth : {0, 1}) {
      SCOPED_TRACE(std::to_string(in.size()) + " depth " + std::to_string(depth));
      const Bytes s = lzssenc(in, depth);
      EXPECT_LE(s.size(), in.size() + (in.size() + 7) / 8);
      Bytes back;
      EXPECT_EQ(lzssdec(s, in.size(), &back), (int)in.size());
      EXPECT_TRUE(back == in);
    }
  }
  // The deeper search finds at least as much on text.
  const Bytes t = text(30000, 6);
  EXPECT_LE(lzssenc(t, 1).size(), lzssenc(t, 0).size());
}

// Segments are coded alone: the stream of a block past 32 MiB ends with the
// stream of its last segment coded by itself, although that segment repeats
// the bytes just before the boundary.
TEST(Lzss, SegmentsAreIndependent) {
  const size_t seg = 33554432;
  Bytes in(seg + 20000, 0);
  const Bytes island = randbytes(8192, 8);
  std::copy(island.begin(), island.end(), in.begin() + (ptrdiff_t)(seg - 8192));
  std::copy(island.begin(), island.end(), in.begin() + (ptrdiff_t)seg);
  const Bytes t = text(11808, 9);
  std::copy(t.begin(), t.end(), in.begin() + (ptrdiff_t)seg + 8192);
  const Bytes s = lzssenc(in, 0);
  const Bytes last = lzssenc(Bytes(in.begin() + (ptrdiff_t)seg, in.end()), 0);
  ASSERT_GE(s.size(), last.size());
  EXPECT_TRUE(std::equal(last.begin(), last.end(), s.end() - (ptrdiff_t)last.size()));
  Bytes back;
  EXPECT_EQ(lzssdec(s, in.size(), &back), (int)in.size());
  EXPECT_TRUE(back == in);
}

TEST(Lzss, DamagedStreamsFail) {
  struct Case {
    const char *name, *stream;
    size_t outlen;
  } cases[] = {
      {"distance past the output", "02 61 c0 00 00", 6},
      {"match past the block", "02 61 3f 00 00", 10},
      {"missing item", "00 61", 2},
      {"match cut", "02 61 00", 5},
      {"missing flag byte", "", 1},
  };
  for (const Case &c : cases) {
    Bytes back;
    EXPECT_EQ(lzssdec(hexbytes(c.stream), c.outlen, &back), -1) << c.name;
  }
  std::mt19937 g(3);
  const Bytes in = text(20000, 10);
  const Bytes s = lzssenc(in, 1);
  for (int m = 0; m < 200; m++) {
    Bytes d = s;
    if (m % 2)
      d[g() % d.size()] ^= (unsigned char)(1u << (g() % 8));
    else
      d.resize(g() % d.size());
    Bytes back;
    int r = lzssdec(d, in.size(), &back);
    EXPECT_TRUE(r == -1 || r == (int)in.size());
  }
}

}  // namespace
