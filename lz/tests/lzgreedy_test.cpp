// The level-0 lz8 and lzb encoders: golden streams, round trips through the
// decoders on every kind of input, the parse's rules read back from the
// tokens, the capacity check and the level dispatch.
#include <gtest/gtest.h>

#include "lz8c.h"
#include "lz8c0.h"
#include "lz8c1.h"
#include "lz8c2.h"
#include "lz8cx.h"
#include "lzbc1.h"
#include "lzbc2.h"
#include "lzbcx.h"
#include "lzhc1.h"
#include "lzhc2.h"
#include "lzhcx.h"
#include "lz8d.h"
#include "lzbd.h"
#include "lztestutil.h"
#include "lzwrite.h"

using namespace lztest;

namespace {

struct Config {
  const char *name;
  int (*enc)(lzparams *);
  int hbits;
  Format f;
  int (*dec)(lzparams *);
  size_t margin, tail, window;
};

// The four benchmark rows: "lzvexa 10", "lzvexa 10.1", "lzvexa 20", "lzvexa 20.1".
const Config kConfigs[] = {
    {"lz8c0", lz8c0, 12, LZ8, lz8d, 33, 16, 65535},
    {"lz8c01", lz8c01, 14, LZ8, lz8d, 33, 16, 65535},
    {"lzbc0", lzbc0, 12, LZB4, lzbd, 32, 15, 16777215},
    {"lzbc01", lzbc01, 16, LZB4, lzbd, 32, 15, 16777215},
};

std::vector<Bytes> inputs() {
  std::vector<Bytes> v;
  for (size_t n = 1; n <= 64; n++) {
    v.push_back(randbytes(n, (uint32_t)n));
    v.push_back(text(n, (uint32_t)n));
  }
  for (size_t period = 1; period <= 20; period++) v.push_back(periodic(5000, period, (uint32_t)period));
  v.push_back(text(300000, 1));
  v.push_back(Bytes(100000, 0));
  v.push_back(randbytes(100000, 2));
  v.push_back(text(65537, 3));
  Bytes mixed = text(70000, 4), r = randbytes(70000, 5);
  mixed.insert(mixed.end(), r.begin(), r.end());
  mixed.insert(mixed.end(), mixed.begin(), mixed.begin() + 70000);
  v.push_back(mixed);
  return v;
}

TEST(Greedy, OneByteBlock) {
  for (const Config &c : kConfigs) {
    encoded e = encode(c.enc, 0, c.hbits, {'A'}, 100);
    EXPECT_EQ(e.stream, hexbytes(c.f == LZ8 ? "10 00 00 41" : "10 00 41")) << c.name;
  }
}

TEST(Greedy, EmptyInputWritesNothing) {
  for (const Config &c : kConfigs) {
    encoded e = encode(c.enc, 0, c.hbits, {}, 100);
    EXPECT_EQ(e.ret, 0) << c.name;
    EXPECT_TRUE(e.guard);
  }
}

// Every input comes back; the tokens keep the window, no match ends past the
// matching limit, the raw tail is T bytes (fewer only in tiny blocks), and the
// stream stays within the bound the capacity check uses.
TEST(Greedy, RoundTripsAndParseRules) {
  const std::vector<Bytes> all = inputs();
  for (const Config &c : kConfigs) {
    for (const Bytes &in : all) {
      const size_t n = in.size();
      SCOPED_TRACE(std::string(c.name) + " n " + std::to_string(n));
      encoded e = encode(c.enc, 0, c.hbits, in, lzbound(n) + LZ_SLACK);
      ASSERT_GT(e.ret, 0);
      EXPECT_TRUE(e.guard);
      EXPECT_LE((uint64_t)e.ret, lzbound(n));
      decoded d = decode(c.dec, 0, e.stream, n);
      ASSERT_TRUE(d.out == in);
      EXPECT_EQ(d.ret, e.ret);
      EXPECT_TRUE(d.guards);

      Bytes ref;
      std::vector<Token> toks;
      size_t used = 0;
      ASSERT_TRUE(refdecode(c.f, e.stream, n, &ref, &toks, &used));
      EXPECT_EQ(used, e.stream.size());
      size_t pos = 0;
      for (size_t k = 0; k + 1 < toks.size(); k++) {
        pos += toks[k].nlit;
        EXPECT_LE(toks[k].off, c.window);
        EXPECT_GE(toks[k].len, 4u);
        EXPECT_LE(pos + toks[k].len, n - c.margin);
        if (c.f == LZB4) EXPECT_EQ(toks[k].form, toks[k].off <= 1023 ? 0 : toks[k].off <= 65535 ? 1 : 2);
        pos += toks[k].len;
      }
      EXPECT_EQ(toks.back().len, std::min(c.tail, n - 1));
      if (n <= c.margin + 1) EXPECT_EQ(toks.size(), 1u);
    }
  }
}

// A run of one byte matches at offset 1 from position 1 on (the empty table
// names position 0), up to the matching limit; the end token carries the
// bytes from there to the tail start.
TEST(Greedy, RunCutAtTheLimit) {
  for (const Config &c : kConfigs) {
    encoded e = encode(c.enc, 0, c.hbits, Bytes(1000, 'z'), 2000);
    Bytes ref;
    std::vector<Token> toks;
    ASSERT_TRUE(refdecode(c.f, e.stream, 1000, &ref, &toks, nullptr)) << c.name;
    ASSERT_EQ(toks.size(), 2u) << c.name;
    EXPECT_EQ(toks[0].nlit, 1u);
    EXPECT_EQ(toks[0].off, 1u);
    EXPECT_EQ(toks[0].len, 1000 - c.margin - 1);
    EXPECT_EQ(toks[1].nlit, c.margin - c.tail);  // 17 literals, then 16 raw bytes (lz8); 17 and 15 (lzb)
    EXPECT_EQ(toks[1].len, c.tail);
  }
}

// An earlier occurrence 65535 bytes back is taken by both formats; 65536 back
// is past the lz8 window and an lzb long token.
TEST(Greedy, WindowEdge) {
  struct Case {
    size_t dist;
    int (*enc)(lzparams *);
    Format f;
    bool taken;
    int form;
  } cases[] = {
      {65535, lz8c0, LZ8, true, 0}, {65536, lz8c0, LZ8, false, 0},
      {65535, lzbc0, LZB4, true, 1}, {65536, lzbc0, LZB4, true, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.dist) + (c.f == LZ8 ? " lz8" : " lzb"));
    Bytes in = randbytes(c.dist + 200, 77);
    std::fill(in.begin() + 64, in.begin() + (ptrdiff_t)c.dist, 0);
    std::copy(in.begin(), in.begin() + 64, in.begin() + (ptrdiff_t)c.dist);
    encoded e = encode(c.enc, 0, 12, in, roomy(in.size()));
    Bytes ref;
    std::vector<Token> toks;
    ASSERT_TRUE(refdecode(c.f, e.stream, in.size(), &ref, &toks, nullptr));
    EXPECT_EQ(ref, in);
    bool found = false;
    for (const Token &t : toks)
      if (t.off == c.dist) {
        found = true;
        EXPECT_EQ(t.form, c.form);
        EXPECT_GE(t.len, 60u);
      }
    EXPECT_EQ(found, c.taken);
  }
}

TEST(Greedy, CapacityBelowTheWorstCaseFails) {
  const Bytes in = text(5000, 9);
  for (const Config &c : kConfigs) {
    const size_t need = lzbound(in.size()) + LZ_SLACK;
    encoded ok = encode(c.enc, 0, c.hbits, in, need);
    EXPECT_GT(ok.ret, 0) << c.name;
    EXPECT_TRUE(ok.guard);
    for (size_t cap : {need - 1, (size_t)100, (size_t)0}) {
      encoded e = encode(c.enc, 0, c.hbits, in, cap);
      EXPECT_EQ(e.ret, 0) << c.name << " cap " << cap;
      EXPECT_TRUE(e.guard);
    }
  }
}

// lev picks the parser (compared unsigned): 1 the lookahead parse, 9 the
// optimal one (not built: it fails cleanly), any other value but 0 the
// multi-candidate parse. hbits picks the level-0 variant and is clamped to the table.
TEST(Greedy, LevelAndTableDispatch) {
  const Bytes in = text(20000, 11);
  const size_t cap = roomy(in.size());
  // Level 9 goes to the optimal encoders (which fail, -1, while the pool is not started).
  struct Opt {
    int (*entry)(lzparams *);
    int (*direct)(lzparams *);
  } opts[] = {{lz8c, lz8cx}, {lzbc, lzbcx}, {lzhc, lzhcx}};
  for (const Opt &o : opts) {
    encoded a = encode(o.entry, 9, 12, in, cap), b = encode(o.direct, 9, 12, in, cap);
    EXPECT_EQ(a.ret, b.ret);
    EXPECT_EQ(a.stream, b.stream);
  }
  EXPECT_GT(encode(lzhc, 0, 16, in, cap).ret, 0);
  struct Level {
    int lev;
    int (*entry)(lzparams *);
    int (*direct)(lzparams *);
  } levels[] = {
      {1, lz8c, lz8c1},  {1, lzbc, lzbc1},  {1, lzhc, lzhc1},  {2, lz8c, lz8c2},   {2, lzbc, lzbc2},
      {2, lzhc, lzhc2},  {3, lz8c, lz8c2},  {8, lzbc, lzbc2},  {10, lzhc, lzhc2},  {-1, lz8c, lz8c2},
      {-1, lzbc, lzbc2}, {-9, lzhc, lzhc2},
  };
  for (const Level &c : levels) {
    encoded a = encode(c.entry, c.lev, 16, in, cap), b = encode(c.direct, c.lev, 16, in, cap);
    EXPECT_GT(a.ret, 0) << c.lev;
    EXPECT_EQ(a.stream, b.stream) << c.lev;
  }
  struct Case {
    int (*entry)(lzparams *);
    int hbits;
    int (*direct)(lzparams *);
    int directbits;
  } cases[] = {
      {lz8c, 12, lz8c0, 12},  {lz8c, 13, lz8c01, 13}, {lz8c, 0, lz8c0, 1},     {lz8c, 40, lz8c01, 16},
      {lz8c, -3, lz8c01, 16}, {lzbc, 12, lzbc0, 12},  {lzbc, 16, lzbc01, 16}, {lzbc, 17, lzbc01, 16},
  };
  for (const Case &c : cases) {
    encoded a = encode(c.entry, 0, c.hbits, in, cap), b = encode(c.direct, 0, c.directbits, in, cap);
    EXPECT_GT(a.ret, 0) << c.hbits;
    EXPECT_EQ(a.stream, b.stream) << c.hbits;
  }
}

TEST(StoredCopy, CopiesBothWays) {
  const Bytes in = text(3000, 2);
  encoded e = encode(lz0c, 0, 0, in, 3000);
  EXPECT_EQ(e.ret, 3000);
  EXPECT_EQ(e.stream, in);
  EXPECT_EQ(encode(lz0c, 0, 0, in, 2999).ret, 0);
  decoded d = decode(lz0d, 0, in, 3000);
  EXPECT_EQ(d.ret, 3000);
  EXPECT_EQ(d.out, in);
  decoded shorter = decode(lz0d, 0, in, 2000);
  EXPECT_EQ(shorter.ret, 3000);
  EXPECT_TRUE(std::equal(shorter.out.begin(), shorter.out.end(), in.begin()));
  // More output than input would read past the stream.
  EXPECT_EQ(decode(lz0d, 0, in, 3001).ret, -1);
}

}  // namespace
