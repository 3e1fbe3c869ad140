// Bit-stream writing and reading experiments: golden layouts, round trips of every
// writer with its reader, the backward writers' room and damaged layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "mhc.h"
#include "vexabitc.h"
#include "vexabitd.h"
#include "vexahf_fixtures.h"

namespace {

using fixtures::bytes;
using fixtures::fromhex;

enum { SLACK = 16 };  // the readers' and writers' 8 bytes, with room to spare

// A writer run into a work area with slack on both sides; returns the layout.
struct layout {
  bytes buf;
  // An offset, not a pointer, so it survives copying the struct and reallocating buf. Code that
  // inserts bytes in front of the layout has to raise it by the same amount.
  size_t at, len;
  const unsigned char *begin() const { return buf.data() + at; }
  const unsigned char *end() const { return buf.data() + at + len; }
};

struct pair {
  const char *name;
  bool back;  // written downwards; read from the layout's end
  int extra;  // layout length minus n, or -1 for the Huffman layouts
  // Only the backward writers use the third argument. They fill the room from its end, yet the
  // finished layout is expected at out, as with the forward writers.
  std::function<int(const bytes &, unsigned char *, unsigned char *)> write;  // in, out, end of room
  std::function<int(const unsigned char *, unsigned char *, int)> read;
};

// The tests below pick entries by index, for example pairs[3] and pairs[6] for the two backward
// writers, so a new pair belongs at the end of the table.
const pair pairs[] = {
    {"byte", false, 0, [](const bytes &in, unsigned char *o, unsigned char *) { return byteenc(in.data(), (int)in.size(), o); }, bytedec},
    {"bitbl", false, 1, [](const bytes &in, unsigned char *o, unsigned char *) { return bitblenc(in.data(), (int)in.size(), o); }, bitbldec},
    {"bitl", false, 1, [](const bytes &in, unsigned char *o, unsigned char *) { return bitlenc(in.data(), (int)in.size(), o); }, bitldec},
    {"bitbr", true, 1, [](const bytes &in, unsigned char *o, unsigned char *e) { return bitbrenc(in.data(), (int)in.size(), o, e); }, bitbrdec},
    {"bitrl", false, 1, [](const bytes &in, unsigned char *o, unsigned char *) { return bitrlenc(in.data(), (int)in.size(), o); }, bitrldec},
    {"bithl", false, -1, [](const bytes &in, unsigned char *o, unsigned char *) { return bithlenc(in.data(), (int)in.size(), o); }, bithldec},
    {"bithr", true, -1, [](const bytes &in, unsigned char *o, unsigned char *e) { return bithrenc(in.data(), (int)in.size(), o, e); }, bithrdec},
    {"bitrh", false, -1, [](const bytes &in, unsigned char *o, unsigned char *) { return bitrhenc(in.data(), (int)in.size(), o); }, bitrhdec},
};

layout run(const pair &p, const bytes &in) {
  layout l;
  // Enough for the largest layout here: a 256-byte header and 12 bits, or 1.5 bytes, for each
  // input byte, with 64 bytes over. For three bytes that makes 326.
  size_t room = in.size() * 2 + 256 + 64;
  l.buf.assign(SLACK + room + SLACK, 0);
  l.at = SLACK;
  int n = p.write(in, l.buf.data() + SLACK, l.buf.data() + SLACK + room);
  EXPECT_GE(n, 0);
  // A negative result is reported above and then kept as an empty layout, so that begin() and
  // end() still point into buf.
  l.len = n > 0 ? (size_t)n : 0;
  return l;
}

// The reader is told only how many bytes to produce, never how long the layout is, so out must
// already have the size of the original input.
int readback(const pair &p, const layout &l, bytes *out) {
  return p.read(p.back ? l.end() : l.begin(), out->data(), (int)out->size());
}

// The raw bit layouts can be checked by hand. a5 is 10100101; with a 1 in front the bits are 1101
// 0010 1, which gives d2 80 when bytes fill from the top bit. Filling from the low bit gives a5 <<
// 1 | 1 = 14b, stored as 4b 01.
TEST(BitIo, GoldenLayouts) {
  bytes aab = {'a', 'a', 'b'};
  // 'a' and 'b' get one-bit codes 0 and 1; the header holds their lengths.
  bytes head(256, 0);
  head['a'] = head['b'] = 1;
  // The backward Huffman layout ends with this mirrored header, so the length for byte value s
  // lies s + 1 bytes before the end.
  bytes rhead(head.rbegin(), head.rend());
  auto cat = [](bytes a, const bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char *what;
    const pair &p;
    bytes in, want;
  };
  const Case cases[] = {
      {"a 1 bit, then a5 MSB-first", pairs[1], {0xa5}, fromhex("d2 80")},
      {"a 1 bit, then a5 LSB-first", pairs[2], {0xa5}, fromhex("4b 01")},
      {"backwards: the first bits in the last byte", pairs[3], {0xa5}, fromhex("80 d2")},
      {"bytes last to first, then 1", pairs[4], {0x01, 0x02}, fromhex("02 01 01")},
      {"codes 0 0 1 MSB-first", pairs[5], aab, cat(head, fromhex("20"))},
      {"codes below the reversed header", pairs[6], aab, cat(fromhex("20"), rhead)},
      {"codes of b a a LSB-first", pairs[7], aab, cat(head, fromhex("01"))},
      {"a copy", pairs[0], {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    layout l = run(c.p, c.in);
    EXPECT_EQ(bytes(l.begin(), l.end()), c.want);
  }
  bytes out(300 + SLACK);
  // This writer has no entry in pairs, so only its bytes are checked. The codes 0 0 1 fill the
  // byte from its low bit, which puts the 1 in bit 2 and gives 04.
  EXPECT_EQ(bitlvenc(aab.data(), 3, out.data()), 257);
  EXPECT_EQ(bytes(out.begin(), out.begin() + 257), cat(head, fromhex("04")));
}

std::vector<std::pair<const char *, bytes>> inputs() {
  bytes two = fixtures::randombytes(2000, 4);
  // Keeps the low bit alone, leaving the byte values 0 and 1.
  for (auto &b : two) b = b & 1;
  return {
      {"empty", {}},
      {"one byte", {0x7e}},
      {"one symbol", fixtures::repeated(1000, 'q')},
      {"two symbols", two},
      {"random", fixtures::randombytes(10000, 8)},
      {"skewed", fixtures::skewed(10000, 2)},
      {"text", fixtures::text(20000, 6)},
  };
}

TEST(BitIo, RoundTrips) {
  for (const pair &p : pairs) {
    for (const auto &in : inputs()) {
      SCOPED_TRACE(std::string(p.name) + ": " + in.first);
      layout l = run(p, in.second);
      const size_t n = in.second.size();
      if (p.extra < 0) {
        // A header of 256 lengths, then at most 12 bits a byte.
        EXPECT_GE(l.len, 256u);
        // For the empty input both bounds are 256, so the layout has to be the bare header. One
        // byte may take up to 12 bits, which rounds up to two bytes and gives 258.
        EXPECT_LE(l.len, 256 + (n * 12 + 7) / 8);
      } else {
        EXPECT_EQ(l.len, n + p.extra);
      }
      bytes out(n, 0xa5);  // exactly n: writing past it fails under the sanitizers
      EXPECT_EQ(readback(p, l, &out), 0);
      EXPECT_EQ(out, in.second);
    }
  }
}

TEST(BitIo, CodeLengthsLimitedAndReduced) {
  // Fibonacci-like counts would give codes beyond 12 bits without the limit.
  bytes in;
  // Value s occurs as often as the Fibonacci number F(s + 1): 1, 1, 2, 3, 5 and so on up to 46368
  // for s = 23. Such counts make the deepest possible code tree.
  uint32_t a = 1, b = 1;
  for (int s = 0; s < 24; s++) {
    for (uint32_t k = 0; k < a; k++) in.push_back((unsigned char)s);
    uint32_t c = a + b;
    a = b, b = c;
  }
  hfcode codes[256];
  bitinit(in.data(), (int)in.size(), codes);
  unsigned kraft = 0, longest = 0;
  for (int s = 0; s < 256; s++) {
    EXPECT_EQ(codes[s].len > 0, s < 24) << s;
    // A code of len bits takes 4096 >> len of the 4096 slots of a 12-bit table, for example 2048
    // for one bit and 1 for twelve. A sum of exactly 4096 means a complete code, with no gap and
    // no overlap.
    if (codes[s].len) kraft += 4096u >> codes[s].len, longest = std::max(longest, (unsigned)codes[s].len);
  }
  EXPECT_EQ(kraft, 4096u);
  // The reduction (counts / 11 + 1) already flattens the deepest codes.
  EXPECT_EQ(longest, 11u);
  // Reduced counts: 99900 / 24 + 1 against 33 / 24 + 1 = 2 for b, c and d.
  bytes skew(100000, 'a');
  // Every thousandth byte is replaced in turn by b, c or d, which gives b 34 occurrences and c and
  // d 33 each.
  for (int i = 0; i < 100; i++) skew[i * 1000] = (unsigned char)('b' + i % 3);
  bitinit(skew.data(), (int)skew.size(), codes);
  // The reduced counts of b, c and d are all 2, so the lengths depend on how ties are broken.
  // Joining b and c first gives 4, d makes it 6, and a comes last: lengths 3, 3, 2 and 1. A
  // different tie rule would change the layouts.
  EXPECT_EQ(codes['a'].len, 1);
  EXPECT_EQ(codes['b'].len, 3);
  EXPECT_EQ(codes['d'].len, 2);
}

TEST(BitIo, StubsAndTheZeroTable) {
  // out starts as a5, so the comparison at the end shows that zeros were really written.
  bytes in = fixtures::text(100, 1), out(100, 0xa5), zero(100, 0);
  EXPECT_EQ(bithsenc(in.data(), 100, out.data()), 0);
  EXPECT_EQ(bitenc(in.data(), 100, out.data()), 0);
  EXPECT_EQ(bitdec(in.data(), out.data(), 100), 0);
  bytes src(16, 0xff);
  EXPECT_EQ(bithsdec(src.data(), out.data(), 100), 0);
  EXPECT_EQ(out, zero);
}

TEST(BitIo, BackwardWritersNeverWriteBeforeOut) {
  bytes in = fixtures::text(500, 3);
  const pair *back[] = {&pairs[3], &pairs[6]};
  for (const pair *p : back) {
    layout full = run(*p, in);
    // Also keeps full.len - 1 below from wrapping around to a huge room.
    ASSERT_GT(full.len, 0u);
    for (size_t room : {(size_t)0, (size_t)5, (size_t)100, full.len - 1, full.len, full.len + 3}) {
      SCOPED_TRACE(std::string(p->name) + " room " + std::to_string(room));
      bytes buf(SLACK + room + SLACK, 0x5c);
      unsigned char *o = buf.data() + SLACK;
      // The writer reports a lack of room on stdout. Each capture must be closed by
      // GetCapturedStdout before the next round opens another.
      testing::internal::CaptureStdout();
      int n = p->write(in, o, o + room);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), room < full.len ? "bitlrenc: Fatal Error" : "");
      // Both guard areas are checked after failed calls too. What a failed call leaves inside the
      // room is not checked.
      for (size_t i = 0; i < SLACK; i++) ASSERT_EQ(buf[i], 0x5c) << "written before out";
      for (size_t i = SLACK + room; i < buf.size(); i++) ASSERT_EQ(buf[i], 0x5c) << "written past the room";
      if (room < full.len) {
        EXPECT_EQ(n, 0);
      } else {
        ASSERT_EQ(n, (int)full.len);
        EXPECT_TRUE(std::equal(o, o + n, full.begin()));
      }
    }
  }
}

TEST(BitIo, DamagedLayouts) {
  bytes in = fixtures::text(3000, 5);
  struct Case {
    const char *what;
    const pair &p;
    std::function<void(unsigned char *begin, unsigned char *end)> damage;
  };
  // The marker is the first bit written, so its place follows the bit order: top bit of the first
  // byte, low bit of the first byte, or top bit of the last byte. The Huffman cases change the
  // header instead, indexed from the front or, when mirrored, from the end.
  const Case cases[] = {
      {"marker bit cleared", pairs[1], [](unsigned char *b, unsigned char *) { b[0] &= 0x7f; }},
      {"marker bit cleared", pairs[2], [](unsigned char *b, unsigned char *) { b[0] &= 0xfe; }},
      {"marker bit cleared", pairs[3], [](unsigned char *, unsigned char *e) { e[-1] &= 0x7f; }},
      {"end marker cleared", pairs[4], [](unsigned char *, unsigned char *e) { e[-1] = 0; }},
      {"a length of 13", pairs[5], [](unsigned char *b, unsigned char *) { b['e'] = 13; }},
      {"a code too many", pairs[5], [](unsigned char *b, unsigned char *) { b[0] = 1; }},
      {"a code missing", pairs[6], [](unsigned char *, unsigned char *e) { e[-1 - 'e'] = 0; }},
      {"all lengths zero", pairs[7], [](unsigned char *b, unsigned char *) { std::fill(b, b + 256, 0); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.p.name) + ": " + c.what);
    layout l = run(c.p, in);
    c.damage(l.buf.data() + l.at, l.buf.data() + l.at + l.len);
    bytes out(in.size(), 0);
    EXPECT_EQ(readback(c.p, l, &out), -1);
  }
  // Codes damaged behind a sound header: wrong bytes, but only n of them, and the
  // reads stay within 12 bits a byte of the header.
  for (const pair &p : pairs) {
    if (p.extra >= 0) continue;
    SCOPED_TRACE(p.name);
    layout l = run(p, in);
    uint64_t seed = 3;
    for (int k = 0; k < 50; k++) {
      // Each round damages a fresh copy, so exactly one byte differs from the sound layout.
      layout d = l;
      // Picks a byte among the codes and never in the header, which lies at the end of a backward
      // layout and at the front of a forward one.
      size_t at = p.back ? l.at + fixtures::next(&seed) % (l.len - 256) : l.at + 256 + fixtures::next(&seed) % (l.len - 256);
      d.buf[at] ^= 0x55;
      bytes pad(in.size() * 2, 0);
      // Damaged codes may be longer than the sound ones and carry the reader past them. The zeros
      // go on the side it reads towards, and 2 bytes for each output byte cover the 1.5 it can
      // use.
      if (p.back) d.buf.insert(d.buf.begin(), pad.begin(), pad.end()), d.at += pad.size();
      else d.buf.insert(d.buf.end(), pad.begin(), pad.end());
      bytes out(in.size(), 0);
      EXPECT_EQ(readback(p, d, &out), 0);
    }
  }
}

}  // namespace
