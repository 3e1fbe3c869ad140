// The lookahead (level 1) and multi-candidate (level 2) encoders of lz8, lzb
// and lzh: round trips through the decoders on every kind of input, the parse's
// rules read back from the tokens, runs and short blocks, the offset edges, the
// choice between candidates, the gap search and the capacity check.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lvl_walk.h"
#include "lz8c1.h"
#include "lz8c2.h"
#include "lz8d.h"
#include "lzbc1.h"
#include "lzbc2.h"
#include "lzbd.h"
#include "lzchoice.h"
#include "lzhc1.h"
#include "lzhc2.h"
#include "lzhd.h"
#include "lztestutil.h"
#include "lzwrite.h"

using namespace lztest;

namespace {

enum Kind { K8, KB, KH };

struct Config {
  const char *name;
  int (*enc)(lzparams *);
  int lev, hbits;  // as the benchmark rows pass them
  Kind kind;
  size_t tail, mmin, window;
  const uint32_t *limits;
};

// Offsets must stay below these by min(length, 9).
const uint32_t kLzbLimit[10] = {0, 0, 0, 3100, 71680, 16777216, 16777216, 16777216, 16777216, 16777216};
const uint32_t kLzhLimit[10] = {0, 0, 0, 3072, 524288, 16777216, 16777216, 33554432, 134217728, 2147483647};

const Config kConfigs[] = {
    {"lz8c1", lz8c1, 1, 18, K8, 16, 4, 65535, nullptr},
    {"lzbc1", lzbc1, 1, 20, KB, 15, 4, 16777215, kLzbLimit},
    {"lzhc1", lzhc1, 1, 20, KH, 30, 4, 0xFFFFFFFF, kLzhLimit},
    {"lz8c2", lz8c2, 2, 20, K8, 16, 4, 65535, nullptr},
    {"lzbc2", lzbc2, 2, 24, KB, 15, 3, 16777215, kLzbLimit},
    {"lzhc2", lzhc2, 2, 26, KH, 30, 3, 0xFFFFFFFF, kLzhLimit},
};

size_t capacity(const Config &c, size_t n) {
  return c.kind == KH ? n + n / 3 + (1 << 16) : (size_t)lzbound(n) + LZ_SLACK;
}

// The block back from the format's decoder, the tokens from the walker.
struct Readback {
  bool ok;
  Bytes out;
  std::vector<Token> toks;
};

Readback readback(const Config &c, const Bytes &stream, size_t n) {
  Readback r{false, {}, {}};
  int (*dec)(lzparams *) = c.kind == K8 ? lz8d : c.kind == KB ? lzbd : lzhd;
  decoded d = decode(dec, c.lev, stream, n);
  EXPECT_TRUE(d.guards);
  EXPECT_EQ(d.ret, (int)stream.size());
  Bytes walked;
  if (c.kind == KH) {
    LzhWalk w(stream);
    r.ok = w.walk(n, (unsigned)c.mmin, 192, &walked, &r.toks);
  } else {
    size_t used = 0;
    r.ok = refdecode(c.kind == K8 ? LZ8 : c.lev == 1 ? LZB4 : LZB3, stream, n, &walked, &r.toks, &used);
    EXPECT_EQ(used, stream.size());
  }
  EXPECT_TRUE(walked == d.out);
  r.out = d.out;
  return r;
}

encoded run(const Config &c, const Bytes &in, int hbits = -100) {
  return encode(c.enc, c.lev, hbits == -100 ? c.hbits : hbits, in, capacity(c, in.size()));
}

// Units of 40 zeros and 60 random bytes: each zero run is matched, so every
// random byte is probed and searched. Copies of 3 and 4 bytes sit in random
// parts at offsets around the limits of their length.
Bytes limitedges() {
  const size_t U = 100, n = 640000;
  Bytes in = randbytes(n, 31);
  for (size_t u = 0; u < n / U; u++) std::fill(in.begin() + (ptrdiff_t)(u * U), in.begin() + (ptrdiff_t)(u * U + 40), 0);
  struct Edge {
    size_t lo, hi, len, unit;
  } edges[] = {{3068, 3076, 3, 100}, {3096, 3104, 3, 200}, {71676, 71684, 4, 1000}, {524284, 524292, 4, 5300}};
  for (const Edge &e : edges)
    for (size_t d = e.lo; d <= e.hi; d++)
      for (size_t rep = 0; rep < 10; rep++) {
        const size_t v = e.unit + (d - e.lo) * 10 + rep;
        size_t j = 0;
        while ((v * U + 40 + j - d) % U < 40 || (v * U + 40 + j - d) % U > U - 1 - e.len) j++;
        const size_t at = v * U + 40 + j;
        std::copy(in.begin() + (ptrdiff_t)(at - d), in.begin() + (ptrdiff_t)(at - d + e.len), in.begin() + (ptrdiff_t)at);
      }
  return in;
}

std::vector<Bytes> inputs() {
  std::vector<Bytes> v;
  for (size_t n = 1; n <= 70; n++) {
    v.push_back(randbytes(n, (uint32_t)n));
    v.push_back(text(n, (uint32_t)n));
    v.push_back(Bytes(n, 'q'));
  }
  for (size_t period = 1; period <= 20; period++) v.push_back(periodic(5000, period, (uint32_t)period));
  v.push_back(text(300000, 1));
  v.push_back(Bytes(100000, 0));
  v.push_back(randbytes(100000, 2));
  v.push_back(text(65537, 3));
  // Text, then random bytes, then the text again 170000 bytes back; then far
  // repeats of 4 to 9 bytes at offsets around every limit.
  Bytes mixed = text(70000, 4), r = randbytes(100000, 5);
  mixed.insert(mixed.end(), r.begin(), r.end());
  mixed.insert(mixed.end(), mixed.begin(), mixed.begin() + 70000);
  v.push_back(mixed);
  v.push_back(limitedges());
  return v;
}

TEST(Levels, EmptyInputWritesNothing) {
  for (const Config &c : kConfigs) {
    encoded e = encode(c.enc, c.lev, c.hbits, {}, 100);
    EXPECT_EQ(e.ret, 0) << c.name;
    EXPECT_TRUE(e.guard);
  }
}

// Every input comes back, and its tokens keep the rules of the parse: the
// first byte is a literal, matches are at least the minimum, none ends past
// end - 32, offsets stay in the window and below their limit by length (the
// end cut, which ends at end - 32, excepted), lzh never uses a recent offset,
// lzb takes the shortest form, and the raw tail is T bytes.
TEST(Levels, RoundTripsAndParseRules) {
  const std::vector<Bytes> all = inputs();
  for (const Config &c : kConfigs) {
    size_t threes = 0, nearlimit = 0;
    for (const Bytes &in : all) {
      const size_t n = in.size();
      SCOPED_TRACE(std::string(c.name) + " n " + std::to_string(n));
      encoded e = run(c, in);
      ASSERT_GT(e.ret, 0);
      EXPECT_TRUE(e.guard);
      if (c.kind != KH) EXPECT_LE((uint64_t)e.ret, lzbound(n));
      Readback r = readback(c, e.stream, n);
      ASSERT_TRUE(r.ok);
      ASSERT_TRUE(r.out == in);
      if (c.kind == KH && n <= 30) continue;  // stored raw, no tokens read
      ASSERT_FALSE(r.toks.empty());
      EXPECT_GE(r.toks[0].nlit, 1u);
      size_t pos = 0;
      for (size_t k = 0; k + 1 < r.toks.size(); k++) {
        const Token &t = r.toks[k];
        pos += t.nlit;
        EXPECT_GE(t.len, c.mmin);
        EXPECT_LE(t.off, c.window);
        EXPECT_LE(pos + t.len, n - 32);
        if (c.limits && pos + t.len != n - 32) {
          const uint32_t lim = c.limits[std::min<size_t>(t.len, 9)];
          EXPECT_LT(t.off, lim) << t.len;
          if (t.off < lim && t.off + 8 >= lim) nearlimit++;
        }
        if (c.kind == KH) EXPECT_EQ(t.form, 0);
        if (c.kind == KB) EXPECT_EQ(t.form, t.off <= 1023 ? 0 : t.off <= 65535 ? 1 : 2);
        if (t.len == 3) threes++;
        pos += t.len;
      }
      EXPECT_EQ(r.toks.back().len, std::min(c.tail, n - 1));
      if (n <= 33) EXPECT_EQ(r.toks.size(), 1u);
    }
    // The gap search of lzb and lzh finds 3-byte matches.
    if (c.lev == 2 && c.kind != K8) EXPECT_GT(threes, 100u) << c.name;
    // Matches just below their limit are written.
    if (c.limits) EXPECT_GT(nearlimit, 0u) << c.name;
  }
}

// Table bits from hbits and the block, clamped to at least 1: any hbits works.
TEST(Levels, AnyTableBits) {
  EXPECT_EQ(lztabbits(18, 1 << 20), 16u);
  EXPECT_EQ(lztabbits(20, 1 << 20), 18u);
  EXPECT_EQ(lztabbits(26, 65535), 15u);
  EXPECT_EQ(lztabbits(26, 100000), 16u);
  EXPECT_EQ(lztabbits(26, 1u << 30), 24u);
  EXPECT_EQ(lztabbits(2, 1000), 1u);
  EXPECT_EQ(lztabbits(-1, 1000), 15u);
  const Bytes in = text(50000, 12);
  for (const Config &c : kConfigs) {
    for (int hbits : {0, 1, 2, 3, 12, 40, -1}) {
      encoded e = run(c, in, hbits);
      ASSERT_GT(e.ret, 0) << c.name << " " << hbits;
      EXPECT_TRUE(readback(c, e.stream, in.size()).out == in) << c.name << " " << hbits;
    }
  }
}

// The rule's table: row 0 and row 15 as written, and the choices it makes.
TEST(Levels, IsmatchTable) {
  const unsigned char row0[16] = {3, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const unsigned char row15[16] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 3, 3};
  for (int k = 0; k < 16; k++) {
    EXPECT_EQ(ismatch.v[0][k], row0[k]) << k;
    EXPECT_EQ(ismatch.v[15][k], row15[k]) << k;
  }
  EXPECT_EQ(lzofscls(1), 0u);
  EXPECT_EQ(lzofscls(3), 0u);
  EXPECT_EQ(lzofscls(4), 1u);
  EXPECT_EQ(lzofscls(65535), 7u);
  EXPECT_EQ(lzofscls(LZ_NOOFS), 14u);
  EXPECT_EQ(lzofscls(0xFFFFFFFF), 15u);
  struct Case {
    size_t s, len;
    uint32_t off;
    size_t S, L;
    uint32_t O;
    bool wins;
  } cases[] = {
      {101, 6, 100, 100, 4, 100, true},     // one later, 2 longer: exactly the threshold
      {101, 5, 100, 100, 4, 100, false},    // one later, 1 longer
      {102, 7, 100, 100, 4, 100, true},     // two later, 3 longer
      {102, 6, 100, 100, 4, 100, false},    // two later, 2 longer
      {101, 8, 40000, 100, 4, 100, true},   // class 4 or more above: 2 bytes more
      {101, 7, 40000, 100, 4, 100, false},  //
      {101, 3, 2, 100, 4, 40000, true},     // class 4 or more below: 3 bytes fewer
      {100, 3, 2, 100, 4, 40000, true},     // same start, 1 shorter
      {99, 4, 200, 100, 4, 200, true},      // starts earlier by extension
      {100, 4, 1, 100, 0, LZ_NOOFS, true},  // against no choice
  };
  for (const Case &c : cases) EXPECT_EQ(lzbetter(c.s, c.len, c.off, c.S, c.L, c.O), c.wins) << c.len << " " << c.off;
}

// Blocks of one byte repeated, and blocks too short to search.
TEST(Levels, RunsAndShortBlocks) {
  struct Want {
    size_t n;
    int lev;
    bool match;  // one literal, then a match of offset 1 and length n - 33
  } cases[] = {{100, 1, true}, {100, 2, true}, {37, 1, true}, {37, 2, true}, {36, 1, false}, {36, 2, true}};
  for (const Config &c : kConfigs) {
    for (const Want &w : cases) {
      if (w.lev != c.lev) continue;
      SCOPED_TRACE(std::string(c.name) + " n " + std::to_string(w.n));
      const bool match = w.match && w.n - 33 >= c.mmin;
      Readback r = readback(c, run(c, Bytes(w.n, 'a')).stream, w.n);
      ASSERT_TRUE(r.ok);
      ASSERT_EQ(r.toks.size(), match ? 2u : 1u);
      if (match) {
        EXPECT_EQ(r.toks[0].nlit, 1u);
        EXPECT_EQ(r.toks[0].off, 1u);
        EXPECT_EQ(r.toks[0].len, w.n - 33);
      }
      EXPECT_EQ(r.toks.back().nlit, match ? 32 - c.tail : w.n - c.tail);
      EXPECT_EQ(r.toks.back().len, c.tail);
    }
  }
  // Whole streams: the sizes the benchmark shows, less their 2-byte length field.
  struct Golden {
    int (*enc)(lzparams *);
    int lev;
    Bytes in;
    size_t size;
    const char *head;  // the stream's first bytes
  } goldens[] = {
      {lz8c1, 1, Bytes(100, 'a'), 41, "1f 01 00 3f 61 f0 00 00 10"},
      {lz8c2, 2, Bytes(100, 'a'), 41, "1f 01 00 3f 61 f0 00 00 10"},
      {lzbc1, 1, Bytes(100, 'a'), 39, "57 00 3f 61 30 00 11"},
      {lzbc2, 2, Bytes(100, 'a'), 39, "57 00 40 61 30 00 11"},
      {lz8c1, 1, Bytes(36, 'a'), 40, "f0 00 00 14"},
      {lzbc2, 2, Bytes(36, 'a'), 38, "50 00 61 30 00 11"},
      {lz8c1, 1, {'A'}, 4, "10 00 00 41"},
      {lz8c2, 2, {'A'}, 4, "10 00 00 41"},
      {lzbc1, 1, {'A'}, 3, "10 00 41"},
      {lzbc2, 2, {'A'}, 3, "10 00 41"},
      {lz8c1, 1, Bytes(), 23, "40 00 00 61 62 63"},
      {lz8c2, 2, Bytes(), 23, "40 00 00 61 62 63"},
      {lzbc1, 1, Bytes(), 23, "30 00 05 61 62 63"},
      {lzbc2, 2, Bytes(), 23, "30 00 05 61 62 63"},
  };
  const std::string abc = "abcdefghijklmnopqrst";
  for (Golden &g : goldens) {
    if (g.in.empty()) g.in.assign(abc.begin(), abc.end());
    encoded e = encode(g.enc, g.lev, 20, g.in, 200);
    SCOPED_TRACE(std::to_string(g.in.size()) + " level " + std::to_string(g.lev));
    EXPECT_EQ((size_t)e.ret, g.size);
    const Bytes head = hexbytes(g.head);
    ASSERT_GE(e.stream.size(), head.size());
    EXPECT_EQ(Bytes(e.stream.begin(), e.stream.begin() + (ptrdiff_t)head.size()), head);
  }
  // lzh: a 1-byte block keeps its byte as the one literal, stored raw.
  for (auto enc : {lzhc1, lzhc2}) {
    encoded e = encode(enc, 1, 20, {'A'}, 4096);
    ASSERT_GT(e.ret, 24);
    EXPECT_EQ(e.stream[4], 1);
    EXPECT_EQ(e.stream.back(), 'A');
  }
}

// A string X at position 61 and again dist bytes later, zeros between (which
// match at offset 1 up to the second X), random bytes around: whether the
// second X is taken from the first.
Bytes farpair(size_t dist, size_t xlen, uint32_t seed) {
  const size_t a = 61;  // a step of both parses: 1 + 3k and 1 + 4k
  Bytes in = randbytes(a + dist + xlen + 300, seed);
  for (auto &b : in) b = (unsigned char)(1 + b % 120);
  for (size_t i = a + xlen; i < a + dist; i++) in[i] = 0;
  for (size_t i = 0; i < xlen; i++) in[a + i] = in[a + dist + i] = (unsigned char)(200 + i);
  return in;
}

TEST(Levels, OffsetEdges) {
  struct Case {
    const char *name;
    size_t dist, xlen;
    bool taken;
  } cases[] = {
      // lz8: 65535 back is the window's edge.
      {"lz8c1", 65535, 16, true}, {"lz8c1", 65536, 16, false}, {"lz8c2", 65535, 16, true}, {"lz8c2", 65536, 16, false},
      // lzb: a 4-byte match below 71680, a 5-byte one anywhere in the window.
      {"lzbc1", 71679, 4, true}, {"lzbc1", 71680, 4, false}, {"lzbc1", 71680, 5, true},
      {"lzbc2", 71679, 4, true}, {"lzbc2", 71680, 4, false}, {"lzbc2", 71680, 5, true},
      // lzh: a 4-byte match below 524288.
      {"lzhc1", 524287, 4, true}, {"lzhc1", 524288, 4, false}, {"lzhc1", 524288, 5, true},
      {"lzhc2", 524287, 4, true}, {"lzhc2", 524288, 4, false}, {"lzhc2", 524288, 5, true},
  };
  for (const Case &k : cases) {
    const Config &c = *std::find_if(std::begin(kConfigs), std::end(kConfigs),
                                    [&](const Config &x) { return std::string(x.name) == k.name; });
    SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.dist) + " " + std::to_string(k.xlen));
    const Bytes in = farpair(k.dist, k.xlen, 3);
    Readback r = readback(c, run(c, in).stream, in.size());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.out == in);
    bool found = false;
    for (const Token &t : r.toks) {
      if (t.off == k.dist) {
        found = true;
        EXPECT_EQ(t.len, k.xlen);
      }
      if (t.off != 0) EXPECT_TRUE(t.off == k.dist || t.off < 64) << t.off;
    }
    EXPECT_EQ(found, k.taken);
  }
}

// At the step at 100, candidate 0 is 4 bytes from 10 back 90 and candidate 1
// at 101 is len bytes from 30 back 71 (the same offset class): it replaces
// candidate 0 when it is 2 bytes longer (the threshold, which it wins), not
// when it is 1 byte longer.
TEST(Levels, LaterCandidateNeedsTwoMoreBytes) {
  for (const Config &c : kConfigs) {
    if (c.lev != 1) continue;
    for (size_t len : {5, 6}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(len));
      Bytes in = randbytes(300, 9);
      for (auto &b : in) b = (unsigned char)(1 + b % 120);
      for (size_t i = 0; i < 4; i++) in[100 + i] = (unsigned char)(200 + i);
      for (size_t i = 0; i < 4; i++) in[10 + i] = in[100 + i];
      for (size_t i = 0; i < len; i++) in[30 + i] = in[101 + i] = (unsigned char)(200 + 1 + i);
      in[9] = 130, in[29] = 131, in[99] = 132;  // nothing extends backward
      in[14] = 133, in[30 + len] = 134, in[101 + len] = 135;
      Readback r = readback(c, run(c, in).stream, in.size());
      ASSERT_TRUE(r.ok);
      ASSERT_GE(r.toks.size(), 2u);
      EXPECT_EQ(r.toks[0].nlit, len == 6 ? 101u : 100u);
      EXPECT_EQ(r.toks[0].len, len == 6 ? 6u : 4u);
      EXPECT_EQ(r.toks[0].off, len == 6 ? 71u : 90u);
    }
  }
}

// The step at p follows a run of zeros that ends there: candidate 0 at p is
// 4 bytes from 20, candidate 2 at p + 2 is 4 bytes from 40 and reaches the
// limit. Cut to 3 bytes (p = limit - 5) it writes nothing, cut to 4 (p = limit
// - 6) it is written; either way candidate 0 is not, though the rule prefers it.
TEST(Levels, EndCutReplacesTheChoice) {
  for (const Config &c : kConfigs) {
    if (c.lev != 1) continue;
    for (size_t d : {5, 6}) {
      SCOPED_TRACE(std::string(c.name) + " limit - " + std::to_string(d));
      const size_t p = 263, n = p + d + 32;
      Bytes in = randbytes(n, 17);
      for (auto &b : in) b = (unsigned char)(1 + b % 120);
      const unsigned char a[5] = {200, 201, 202, 203, 5}, b[4] = {202, 203, 210, 211};
      std::copy(a, a + 5, in.begin() + 20);
      std::copy(b, b + 4, in.begin() + 40);
      std::fill(in.begin() + 100, in.begin() + (ptrdiff_t)p, 0);
      std::copy(a, a + 4, in.begin() + (ptrdiff_t)p);
      std::copy(b, b + 4, in.begin() + (ptrdiff_t)p + 2);
      Readback r = readback(c, run(c, in).stream, n);
      ASSERT_TRUE(r.ok);
      ASSERT_TRUE(r.out == in);
      size_t pos = 0, k = 0;
      while (k + 1 < r.toks.size() && pos + r.toks[k].nlit + r.toks[k].len <= p) pos += r.toks[k].nlit + r.toks[k].len, k++;
      ASSERT_EQ(pos, p);  // the zero run's match ends at p
      if (d == 6) {
        ASSERT_EQ(r.toks.size(), k + 2);
        EXPECT_EQ(r.toks[k].nlit, 2u);
        EXPECT_EQ(r.toks[k].len, 4u);
        EXPECT_EQ(r.toks[k].off, p + 2 - 40);
        k++;
      }
      ASSERT_EQ(r.toks.size(), k + 1);
      EXPECT_EQ(r.toks[k].nlit, n - c.tail - (d == 6 ? p + 6 : p));
    }
  }
}

// The gap search: a 3-byte string Y at 40 and again dist bytes later, both in
// literal runs searched before a longer match is written; taken only below
// the 3-byte limit (lzb 3100, lzh 3072).
TEST(Levels, GapMatchesBelowTheThreeByteLimit) {
  struct Case {
    int (*enc)(lzparams *);
    size_t dist;
    bool taken;
  } cases[] = {{lzbc2, 3099, true}, {lzbc2, 3100, false}, {lzhc2, 3071, true}, {lzhc2, 3072, false}};
  for (const Case &k : cases) {
    const Config &c = *std::find_if(std::begin(kConfigs), std::end(kConfigs),
                                    [&](const Config &x) { return x.enc == k.enc; });
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(k.dist));
    Bytes in = randbytes(k.dist + 400, 21);
    for (auto &b : in) b = (unsigned char)(1 + b % 200);
    // A copy of bytes 1 to 16 at 100, then 100 zeros at m2 (the literal steps
    // skip far by then, but a run this long is found).
    const size_t y = 40, m1 = 100, m2 = y + k.dist + 20;
    for (size_t i = 0; i < 16; i++) in[m1 + i] = in[1 + i];
    for (size_t i = 0; i < 100; i++) in[m2 + i] = 0;
    in[m1 - 1] = 210, in[m2 - 1] = 211;
    for (size_t i = 0; i < 3; i++) in[y + i] = in[y + k.dist + i] = (unsigned char)(250 + i);
    in[y - 1] = 213, in[y + k.dist - 1] = 214, in[y + 3] = 215, in[y + k.dist + 3] = 216;
    Readback r = readback(c, run(c, in).stream, in.size());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.out == in);
    size_t pos = 0;
    bool found = false;
    for (const Token &t : r.toks) {
      pos += t.nlit;
      if (t.off == k.dist) {
        found = true;
        EXPECT_EQ(pos, y + k.dist);
        EXPECT_EQ(t.len, 3u);
      }
      pos += t.len;
    }
    EXPECT_EQ(found, k.taken);
  }
}

TEST(Levels, CapacityBelowTheWorstCaseFails) {
  const Bytes in = text(5000, 9);
  for (const Config &c : kConfigs) {
    if (c.kind == KH) continue;
    const size_t need = lzbound(in.size()) + LZ_SLACK;
    encoded ok = encode(c.enc, c.lev, c.hbits, in, need);
    EXPECT_GT(ok.ret, 0) << c.name;
    EXPECT_TRUE(ok.guard);
    for (size_t cap : {need - 1, (size_t)100, (size_t)0}) {
      encoded e = encode(c.enc, c.lev, c.hbits, in, cap);
      EXPECT_EQ(e.ret, 0) << c.name << " cap " << cap;
      EXPECT_TRUE(e.guard);
    }
  }
  // lzh fails cleanly when the stream does not fit.
  for (auto enc : {lzhc1, lzhc2}) {
    encoded e = encode(enc, 1, 20, in, 300);
    EXPECT_EQ(e.ret, 0);
    EXPECT_TRUE(e.guard);
  }
}

}  // namespace
