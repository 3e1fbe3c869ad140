// Optimal lz8 and lzb encoders: exact sizes of small blocks, round trips
// through their decoders, and a walk over the tokens of their streams.
#include <gtest/gtest.h>

#include <vector>

#include "lz8cx.h"
#include "lzbcx.h"
#include "lz8d.h"
#include "lzbd.h"
#include "lztestutil.h"
#include "opt_inputs.h"
#include "pooltest.h"

namespace {

struct fmt {
  const char *name;
  int (*enc)(lzparams *);
  int (*dec)(lzparams *);
  lztest::Format walk;
};
const fmt LZ8X = {"lz8cx", lz8cx, lz8d, lztest::LZ8}, LZBX = {"lzbcx", lzbcx, lzbd, lztest::LZBX};

class OptBytes : public OptTest {};

lztest::encoded encode(const fmt &f, const bytes &in) { return lztest::encode(f.enc, 9, 0, in, lztest::roomy(in.size())); }

// Compresses, decodes with the format's decoder and walks the tokens.
std::vector<lztest::Token> roundtrip(const fmt &f, const bytes &in, const std::string &what) {
  std::vector<lztest::Token> toks;
  lztest::encoded e = encode(f, in);
  EXPECT_TRUE(e.guard) << f.name << " " << what;
  if (in.empty()) {
    EXPECT_EQ(e.ret, 0) << f.name;
    return toks;
  }
  EXPECT_GT(e.ret, 0) << f.name << " " << what;
  if (e.ret <= 0) return toks;
  lztest::decoded d = lztest::decode(f.dec, 9, e.stream, in.size());
  EXPECT_EQ(d.ret, e.ret) << f.name << " " << what;
  EXPECT_TRUE(d.guards) << f.name << " " << what;
  EXPECT_TRUE(d.out == in) << f.name << " " << what;
  bytes ref;
  size_t used = 0;
  EXPECT_TRUE(lztest::refdecode(f.walk, e.stream, in.size(), &ref, &toks, &used)) << f.name << " " << what;
  EXPECT_EQ(used, e.stream.size()) << f.name << " " << what;
  return toks;
}

TEST_F(OptBytes, SmallBlocksHaveTheirExactSizes) {
  struct Case {
    bytes in;
    int lz8, lzb;  // as the benchmark prints them: the stream and a 2-byte block length
  } cases[] = {
      {bytes(1, 'x'), 6, 5},
      {frombytes("0123456789"), 15, 14},
      {frombytes("abcdefghijklmnopqrst"), 25, 25},
      {bytes(36, 'a'), 26, 23},
      {repeated("abcd", 25), 29, 27},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(encode(LZ8X, c.in).ret + 2, c.lz8) << c.in.size() << " bytes";
    EXPECT_EQ(encode(LZBX, c.in).ret + 2, c.lzb) << c.in.size() << " bytes";
  }
}

TEST_F(OptBytes, ShortBlocksAreOneEndTokenAndTheRawBytes) {
  for (const fmt *f : {&LZ8X, &LZBX})
    for (size_t n : {1, 2, 14, 15, 16}) {
      if (f == &LZBX && n == 16) continue;
      bytes in = randombytes(n, (uint32_t)n);
      std::vector<lztest::Token> t = roundtrip(*f, in, "short");
      ASSERT_EQ(t.size(), 1u) << f->name << " " << n;
      EXPECT_EQ(t[0].off, 0u);
      EXPECT_EQ(t[0].nlit, 0u);
      EXPECT_EQ(t[0].len, n);
    }
}

TEST_F(OptBytes, RoundTrips) {
  for (const fmt *f : {&LZ8X, &LZBX}) {
    roundtrip(*f, bytes(), "empty");
    for (const named &c : roundtripinputs()) roundtrip(*f, c.in, c.what);
  }
}

TEST_F(OptBytes, RunsOfOneByteOfEveryLength) {
  for (const fmt *f : {&LZ8X, &LZBX})
    for (size_t n = 17; n <= 8200; n = n == 600 ? 8190 : n + 1) roundtrip(*f, bytes(n, 'r'), std::to_string(n));
}

TEST_F(OptBytes, TokensKeepTheFormatsRules) {
  // A 70000-byte block seen again: lz8 cannot reach it, lzb can, and the text
  // around it has matches at every offset class up to 32767.
  bytes block = randombytes(70000, 21);
  bytes in = textbytes(40000);
  in.insert(in.end(), block.begin(), block.end());
  bytes t2 = recordbytes(30000);
  in.insert(in.end(), t2.begin(), t2.end());
  in.insert(in.end(), block.begin(), block.end());
  for (const lztest::Token &t : roundtrip(LZ8X, in, "far block")) EXPECT_LE(t.off, 65535u);
  int forms[5] = {};
  for (const lztest::Token &t : roundtrip(LZBX, in, "far block")) {
    if (t.off == 0) continue;
    forms[t.form]++;
    if (t.form == 4) continue;
    // Every explicit offset has its shortest form.
    const int want = t.off <= 1023 ? 0 : t.off <= 32767 ? 1 : t.off <= 8388607 ? 2 : 3;
    EXPECT_EQ(t.form, want) << t.off;
    if (t.off >= 32768) EXPECT_GE(t.len, 5u);
  }
  for (int k = 0; k < 5; k++)
    if (k != 3) EXPECT_GT(forms[k], 0) << "form " << k;
}

// The lzb policy with the lengths it was asked to price, by position.
struct lzbrec : lzbopt {
  long at = -1;
  std::vector<std::pair<long, uint32_t>> reps, cands;
  int32_t litprice(const unsigned char *p) {
    at = p - in;
    return 1;
  }
  int32_t costlen(const state &st, uint32_t pos, uint32_t r, uint32_t l, int32_t off) {
    (off < 0 ? reps : cands).push_back({at, l});
    return lzbopt::costlen(st, pos, r, l, off);
  }
};

TEST_F(OptBytes, LongRepeatHidesShorterCandidates) {
  // 100 random bytes, then them again with byte 50 changed: after the first
  // 50 bytes match at offset 100, the last 49 repeat that offset.
  bytes in = randombytes(100, 8);
  in.insert(in.end(), in.begin(), in.end());
  in[150] ^= 1;
  bytes tail = randombytes(40, 9);
  in.insert(in.end(), tail.begin(), tail.end());
  bytes out(lztest::roomy(in.size()) + 64);
  lzbrec f;
  f.in = in.data();
  f.inend = in.data() + in.size();
  f.out = f.op = out.data();
  ASSERT_GT(optparse(&f, in.data(), (uint32_t)in.size()), 0);
  int reps = 0, cands = 0;
  for (const auto &r : f.reps) reps += r.first == 151 && r.second == 49;
  EXPECT_EQ(reps, 1);
  for (const auto &c : f.cands)
    if (c.first == 151) {
      EXPECT_GE(c.second, 49u);
      cands++;
    }
  EXPECT_GT(cands, 0);
}

TEST_F(OptBytes, DecodersSurviveDamagedStreams) {
  bytes in = recordbytes(20000);
  for (const fmt *f : {&LZ8X, &LZBX}) {
    lztest::encoded e = encode(*f, in);
    ASSERT_GT(e.ret, 0);
    const size_t n = e.stream.size();
    for (size_t cut : {(size_t)1, (size_t)5, n / 3, n / 2, n - 16, n - 1}) {
      bytes t(e.stream.begin(), e.stream.begin() + (ptrdiff_t)cut);
      EXPECT_TRUE(lztest::decode(f->dec, 9, t, in.size()).guards) << f->name << " cut " << cut;
    }
    uint32_t seed = 3;
    for (int k = 0; k < 200; k++) {
      bytes t = e.stream;
      seed = seed * 1103515245 + 12345;
      t[(seed >> 8) % t.size()] ^= (unsigned char)(1 + (seed >> 24) % 255);
      EXPECT_TRUE(lztest::decode(f->dec, 9, t, in.size()).guards) << f->name;
    }
  }
}

}  // namespace
