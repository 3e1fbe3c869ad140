// VexaANXX: order-1 context chunks, each a whole VexaANX stream, chained by offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ans.h"
#include "anst.h"

namespace {

typedef std::vector<unsigned char> bytes;

// The destructor restores seg_anx even when an ASSERT leaves the test early, so a block size does
// not leak into the next test.
struct segscope {
  int old;
  explicit segscope(int v) : old(seg_anx) { seg_anx = v; }
  ~segscope() { seg_anx = old; }
};

// Only a positive result trims the buffer; on failure it keeps its full capacity.
bytes compressx(const bytes &in, size_t cap, int *ret) {
  bytes out(cap, 0x5c);
  *ret = ranscompressx(in.data(), (int)in.size(), out.data(), out.data() + out.size());
  if (*ret > 0) out.resize(*ret);
  return out;
}

// Reads a count code; returns its length.
int cntget(const unsigned char *p, uint32_t *g) {
  // The ones at the low end give the length: codes of 1, 2, 3 and 4 bytes hold 7, 14, 21 and 28
  // bits, and 5 bytes hold 32. Bytes 01 02 read as 0x0201, and >> 2 gives 128.
  if (!(p[0] & 1)) return *g = p[0] >> 1, 1;
  if (!(p[0] & 2)) return *g = ansld16(p) >> 2, 2;
  if (!(p[0] & 4)) return *g = (ansld16(p) >> 3) | (uint32_t)p[2] << 13, 3;
  if (!(p[0] & 8)) return *g = ansld32(p) >> 4, 4;
  return *g = (ansld32(p) >> 4) | (uint32_t)p[4] << 28, 5;
}

// Test-side decoder: walks each context's chain (the counts per context come from the
// known input, since the last full chunk's link is not written), then routes the bytes
// back through their order-1 contexts.
bytes walk(const bytes &s, const bytes &in, int bs) {
  std::vector<size_t> want(256, 0);
  for (size_t i = 0; i < in.size(); i++) want[i ? in[i - 1] : 0]++;
  // The largest multiple of bs within 2^20, such as 85 * 12288 = 1044480, and 0 when bs itself is
  // above 2^20.
  int cap = (1 << 20) / bs * bs;
  std::vector<bytes> ctx(256);
  // The padding keeps the reads of a link or a count code near the end of the stream inside the
  // vector.
  bytes pad(s);
  pad.resize(s.size() + 16);
  segscope seg(bs);
  for (int c = 0; c < 256; c++) {
    // The stream starts with 256 links of 4 bytes, one per context; later links sit at the start
    // of each chunk.
    size_t at = 4 * c;
    while (ctx[c].size() < want[c]) {
      uint32_t off = ansld32(&pad[at]);
      // Bit 31 marks a final chunk; the other 31 bits are its offset from the start of the stream.
      bool fin = off >> 31;
      off &= 0x7fffffff;
      EXPECT_LT(off, s.size());
      // EXPECT only records a failure, so this return is what stops the walk before it reads at a
      // bad offset.
      if (off >= s.size()) return {};
      uint32_t g = cap ? (uint32_t)cap : 1;  // above 2^20 every byte is a full chunk
      size_t p = off + 4;
      // A final chunk has its byte count between link and data; a full one holds g bytes by
      // definition and goes straight to the data.
      if (fin) p += cntget(&pad[p], &g);
      bytes chunk(g);
      int used = ransdecompress(&pad[p], (int)(s.size() - p), (int)g, chunk.data());
      EXPECT_GT(used, 0);
      EXPECT_LE(p + used, s.size());
      ctx[c].insert(ctx[c].end(), chunk.begin(), chunk.end());
      at = off;
      if (fin) break;
    }
  }
  bytes out;
  std::vector<size_t> pos(256, 0);
  // The first byte has no byte before it and belongs to context 0, as in the counts of want.
  int c = 0;
  for (size_t i = 0; i < in.size(); i++) {
    // A context that runs dry gives a short result, which fails the caller's comparison with the
    // input.
    if (pos[c] >= ctx[c].size()) return out;
    unsigned char b = ctx[c][pos[c]++];
    out.push_back(b);
    c = b;
  }
  return out;
}

bytes text(size_t n) {
  static const char *p = "order-1 contexts route every byte by the byte before it; each context codes alone. ";
  bytes b;
  while (b.size() < n) b.insert(b.end(), p, p + std::strlen(p));
  b.resize(n);
  // Breaks the repeated sentence with other values, for instance 97 * 31 = 3007, which is 191 as a
  // byte, so that more contexts come into use.
  for (size_t i = 0; i < n; i += 97) b[i] = (unsigned char)(i * 31);
  return b;
}

TEST(AnxxFormat, SmallExamples) {
  int r;
  bytes e = compressx({}, 4096, &r);
  // An empty input still writes the 256 links.
  EXPECT_EQ(r, 1024);

  bytes s = compressx({0x41}, 4096, &r);
  // 1024 bytes of links, 4 for the chunk's own link, 1 for the count and 38 for the coded byte.
  ASSERT_EQ(r, 1067);
  EXPECT_EQ(ansld32(&s[0]), 1024u | 0x80000000u);
  EXPECT_EQ(s[1028], 0x02);  // count 1
  bytes stream(s.begin() + 1029, s.end());
  bytes one(64);
  int n = ranscompress((const unsigned char *)"A", 1, one.data(), one.data() + one.size());
  one.resize(n);
  EXPECT_EQ(stream, one);
}

// The counts lie on both sides of the steps from one to two code bytes and from two to three.
TEST(AnxxFormat, CountCodes) {
  struct Case {
    uint32_t count;
    bytes code;
  };
  // One context (all zeros after a zero) collects count bytes into one final chunk.
  const Case cases[] = {
      {127, {0xfe}},
      {128, {0x01, 0x02}},
      {0x3fff, {0xfd, 0xff}},
      {0x4000, {0x03, 0x00, 0x02}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    int r;
    bytes s = compressx(bytes(c.count, 0), 1 << 16, &r);
    ASSERT_GT(r, 0);
    EXPECT_EQ(ansld32(&s[0]), 1024u | 0x80000000u);
    EXPECT_EQ(bytes(s.begin() + 1028, s.begin() + 1028 + c.code.size()), c.code);
    uint32_t g;
    EXPECT_EQ(cntget(&s[1028], &g), (int)c.code.size());
    EXPECT_EQ(g, c.count);
  }
}

TEST(AnxxFormat, FullChunks) {
  struct Case {
    const char *what;
    int bs;
    size_t n;
    bool full;   // context 0 has a full chunk first
    bool fin;    // and then a final chunk
  };
  // With 12288 the capacity is 1044480: a chunk filled exactly needs no final one after it, and
  // one more byte opens a final chunk of count 1. Above 2^20 each of the three bytes is a full
  // chunk.
  const Case cases[] = {
      {"exactly the capacity", 12288, 1044480, true, false},
      {"one byte more", 12288, 1044481, true, true},
      {"below the capacity", 12288, 1044479, false, true},
      {"block size above 2^20", (1 << 20) + 1, 3, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    segscope seg(c.bs);
    bytes in(c.n, 0);
    int r;
    bytes s = compressx(in, c.n + (1 << 16), &r);
    ASSERT_GT(r, 0);
    uint32_t first = ansld32(&s[0]);
    EXPECT_EQ(first, 1024u | (c.full ? 0 : 0x80000000u));
    if (c.full && c.fin) {
      // The first chunk lies at 1024, right after the links, and begins with the link to the next.
      uint32_t next = ansld32(&s[1024]);
      EXPECT_TRUE(next >> 31);
      EXPECT_EQ(s[(next & 0x7fffffff) + 4], 0x02);  // count 1
    }
    EXPECT_EQ(walk(s, in, c.bs), in);
  }
}

TEST(AnxxRoundTrip, ThroughTheChains) {
  struct Case {
    const char *what;
    bytes in;
    int bs;
  };
  bytes rnd(50000);
  uint32_t seed = 3;
  // A fixed seed makes the data repeatable; the top byte is taken because the low bits of such a
  // generator repeat after short periods.
  for (auto &b : rnd) b = (unsigned char)((seed = seed * 1664525u + 1013904223u) >> 24);
  const Case cases[] = {
      {"one byte", {9}, 12288},
      {"text", text(60000), 12288},
      {"text, small blocks", text(60000), 7},
      {"random", rnd, 4096},
      {"one byte per chunk", text(300), 1 << 21},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    segscope seg(c.bs);
    int r;
    // A chunk of one byte needs a 4-byte link and its own stream, 38 bytes for the 0x41 of
    // SmallExamples, hence 48 per input byte.
    bytes s = compressx(c.in, c.in.size() * 48 + 8192, &r);
    ASSERT_GT(r, 0);
    EXPECT_EQ(walk(s, c.in, c.bs), c.in);
  }
}

// No room: the encoder fails without writing past the end it was given.
TEST(AnxxLimits, OutputRoomAndBlockSize) {
  bytes in = text(3000);
  int r;
  bytes want = compressx(in, 1 << 16, &r);
  ASSERT_GT(r, 0);
  // Each call sets up 256 context buffers: sample the capacities, all of the last 24.
  for (size_t cap = 0; cap <= want.size(); cap += want.size() - cap <= 24 ? 1 : 101) {
    const size_t guard = 64;
    // The vector is longer than the end passed on, so an overrun shows up as a changed 0x77 and
    // stays in the test's own memory.
    bytes buf(cap + guard, 0x77);
    int n = ranscompressx(in.data(), (int)in.size(), buf.data(), buf.data() + cap);
    // The exact length is enough room, and one byte less must already give 0.
    EXPECT_EQ(n, cap < want.size() ? 0 : (int)want.size()) << cap;
    EXPECT_EQ(bytes(buf.begin() + cap, buf.end()), bytes(guard, 0x77)) << cap;
  }
  // Set only now, so the runs above use the block size in force before; 0 must be refused before a
  // byte is written.
  segscope seg(0);
  bytes out(2048, 0x11);
  EXPECT_EQ(ranscompressx(in.data(), (int)in.size(), out.data(), out.data() + out.size()), 0);
  EXPECT_EQ(out, bytes(2048, 0x11));
}

// The return value is ignored; what counts is that the 100 output bytes keep their fill.
TEST(AnxxDecoder, WritesNothing) {
  bytes out(100, 0x42);
  bytes in(2000, 0);
  ransdecompressx(in.data(), 100, out.data());
  EXPECT_EQ(out, bytes(100, 0x42));
}

}  // namespace
