// lzh writer and decoder: golden layouts, round trips over token lists that cross
// every chunk size, and damaged streams.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "lzhc0.h"
#include "lzhd.h"
#include "lzhw.h"

namespace {

typedef std::vector<unsigned char> bytes;

uint32_t ld32(const unsigned char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

struct tok {
  uint32_t lits;  // literals before the match
  uint32_t len;   // match length
  uint32_t v;     // offset value: 0..3 a recent offset, else offset + 4
};

// Parameters of a level as the writer takes them.
struct lvl {
  unsigned lev, mmin, r;
};
const lvl L0 = {0, 4, 192}, L2 = {2, 3, 192}, L9 = {9, 2, 512};

// Builds the block that a token list describes (random literals, the matches
// resolved through the recent-offset list) and the stream the writer makes of it.
struct built {
  bytes in, stream;
};

built build(const std::vector<tok> &toks, uint32_t endlits, uint32_t tail, const lvl &lv, unsigned seed) {
  std::mt19937 rng(seed);
  built b;
  bytes &in = b.in;
  uint32_t rec[4] = {1, 1, 1, 1};
  std::vector<size_t> starts;  // literal-run start of each token
  for (const tok &t : toks) {
    starts.push_back(in.size());
    for (uint32_t i = 0; i < t.lits; i++) in.push_back((unsigned char)('a' + rng() % 8));
    uint32_t d;
    if (t.v < 4) {
      d = rec[t.v];
      for (unsigned i = t.v; i > 0; i--) rec[i] = rec[i - 1];
      rec[0] = d;
    } else {
      d = t.v - 4;
      rec[3] = rec[2], rec[2] = rec[1], rec[1] = rec[0], rec[0] = d;
    }
    EXPECT_LE(d, in.size());
    for (uint32_t i = 0; i < t.len; i++) in.push_back(in[in.size() - d]);
  }
  size_t enda = in.size();
  for (uint32_t i = 0; i < endlits + tail; i++) in.push_back((unsigned char)rng());
  size_t cap = in.size() * 2 + (1 << 20);
  b.stream.resize(cap);
  lzhwriter wr;
  EXPECT_EQ(lzhwini(&wr, in.data(), (uint32_t)in.size(), b.stream.data(), (uint32_t)cap, lv.mmin, lv.r), 0);
  size_t pos = 0;
  for (size_t i = 0; i < toks.size(); i++) {
    const unsigned char *a = in.data() + starts[i];
    lzhwtok(&wr, a, a + toks[i].lits, toks[i].len, toks[i].v);
    pos = starts[i] + toks[i].lits + toks[i].len;
  }
  EXPECT_EQ(pos, enda);
  int n = lzhwend(&wr, in.data() + enda, in.data() + enda + endlits);
  EXPECT_GT(n, 0);
  b.stream.resize(n > 0 ? (size_t)n : 0);
  return b;
}

// Decodes into an exactly sized heap buffer, so a write past it shows under
// AddressSanitizer, and from an exactly sized copy of the stream.
int decode(const bytes &stream, size_t outlen, unsigned lev, bytes *out) {
  std::unique_ptr<unsigned char[]> in(new unsigned char[stream.size() ? stream.size() : 1]);
  if (!stream.empty()) std::memcpy(in.get(), stream.data(), stream.size());
  std::unique_ptr<unsigned char[]> o(new unsigned char[outlen ? outlen : 1]);
  int r = lzhdec(in.get(), (uint32_t)stream.size(), o.get(), (uint32_t)outlen, lev);
  if (out) out->assign(o.get(), o.get() + outlen);
  return r;
}

void roundtrip(const std::vector<tok> &toks, uint32_t endlits, const lvl &lv, unsigned seed = 1) {
  built b = build(toks, endlits, LZH_TAIL, lv, seed);
  bytes got;
  ASSERT_EQ(decode(b.stream, b.in.size(), lv.lev, &got), (int)b.stream.size());
  ASSERT_TRUE(got == b.in);
}

// The greedy encoder's stream of a block; blocks of up to 48 bytes hold no match:
// one end token whose literals stop 30 bytes before the end (or after the first byte).
bytes endonly(const bytes &in, const lvl &) {
  bytes out(in.size() * 2 + 4096);
  lzparams p = {};
  p.hbits = 16;
  p.in = in.data();
  p.inlen = (int)in.size();
  p.out = out.data();
  p.outlen = (int)out.size();
  int n = lzhc0(&p);
  out.resize(n > 0 ? n : 0);
  return out;
}

TEST(LzhGreedy, SizesOfBlocksWithoutMatches) {
  struct Case {
    size_t n;
    char fill;  // 0: distinct bytes
    size_t size;
  } cases[] = {{1, 'x', 75}, {2, 0, 76}, {30, 0, 104}, {31, 0, 122}, {32, 'a', 122},
               {36, 'a', 122}, {37, 'a', 153}, {40, 'a', 153}, {48, 'a', 153}};
  for (const Case &c : cases) {
    bytes in(c.n);
    for (size_t i = 0; i < c.n; i++) in[i] = c.fill ? c.fill : (unsigned char)(i * 7 + 1);
    bytes s = endonly(in, L0);
    EXPECT_EQ(s.size(), c.size) << c.n;
    bytes got;
    EXPECT_EQ(decode(s, c.n, 0, &got), (int)s.size()) << c.n;
    EXPECT_TRUE(got == in) << c.n;
  }
}

TEST(LzhGreedy, HeaderWordsOfFortyEqualBytes) {
  bytes s = endonly(bytes(40, 'a'), L0);
  ASSERT_EQ(s.size(), 153u);
  EXPECT_EQ(ld32(&s[0]), 105u);
  EXPECT_EQ(ld32(&s[4]), 40u);
  EXPECT_EQ(ld32(&s[8]), 0x80000018u);
  EXPECT_EQ(ld32(&s[12]), 0x80000037u);
  EXPECT_EQ(ld32(&s[16]), 0u);  // no match-length chunk
  EXPECT_EQ(ld32(&s[20]), 0x8000004Eu);
  // The last chunk of each stream has a zero link word.
  EXPECT_EQ(ld32(&s[24]), 0u);
  EXPECT_EQ(ld32(&s[0x37]), 0u);
  EXPECT_EQ(ld32(&s[0x4E]), 0u);
}

TEST(LzhDecoder, ShortBlockIgnoresUnusedHeaderWords) {
  bytes in = {'h', 'e', 'l', 'l', 'o'};
  bytes s = endonly(in, L0);
  for (size_t i = 8; i < 24; i++) s[i] = 0xA5;
  bytes got;
  EXPECT_EQ(decode(s, in.size(), 0, &got), (int)s.size());
  EXPECT_TRUE(got == in);
}

TEST(LzhRoundTrip, NumberAndLengthBoundaries) {
  for (const lvl &lv : {L0, L2, L9}) {
    std::vector<tok> t;
    t.push_back({1, lv.mmin, 5});  // offset 1
    for (uint32_t lits : {0u, 6u, 7u, 22u, 23u, 24u, lv.r, lv.r + 1, 7u + 1000u}) t.push_back({lits, lv.mmin + 3, 4 + 3});
    for (uint32_t m : {29u, 30u, 31u, 31u + 15u, 31u + 16u, 31u + 17u, 31u + 70000u}) t.push_back({2, lv.mmin + m, 4 + 2});
    // Recent offsets: push 9 and 5, then value 1 selects 9 (the list becomes 9, 5, 1, 1).
    t.push_back({40, lv.mmin, 4 + 9});
    t.push_back({3, lv.mmin, 4 + 5});
    t.push_back({0, lv.mmin + 1, 1});
    t.push_back({0, lv.mmin + 1, 0});  // 9 again
    t.push_back({1, lv.mmin, 1});      // 5
    t.push_back({1, lv.mmin, 2});      // 1
    t.push_back({1, lv.mmin, 3});      // the oldest
    for (uint32_t d : {1u, 2u, 3u, 7u, 8u, 15u, 16u, 17u, 1000u, 65536u})
      t.push_back({3, lv.mmin + 20, 4 + d});
    SCOPED_TRACE(lv.lev);
    roundtrip(t, 0, lv);
    roundtrip(t, 6, lv);
    roundtrip(t, lv.r + 1, lv);
  }
}

TEST(LzhRoundTrip, OffsetsUpToTheBlockStart) {
  std::vector<tok> t;
  t.push_back({100, 4, 4 + 100});  // from the very first byte
  t.push_back({0, 50, 4 + 1});
  t.push_back({7, 4, 4 + 161});
  roundtrip(t, 30, L0);
}

// Crosses the default count of every stream: more than 8380416 tokens (two token
// chunks, three offset chunks) and more than 1048576 escaped lengths of each kind.
TEST(LzhRoundTrip, EveryStreamOverItsDefaultCount) {
  std::vector<tok> t;
  std::mt19937 rng(7);
  const uint32_t ntok = LZH_TOKN + 5000, nesc = LZH_LITN + 3000;
  t.reserve(ntok);
  t.push_back({4, 2, 4 + 1});
  for (uint32_t i = 1; i < ntok; i++) {
    tok k;
    k.lits = i <= nesc ? 7 + (rng() & 3) : (i & 1);
    k.len = 2 + (i <= nesc + 100 && i > 100 ? 31 + (rng() & 7) : (rng() & 3));
    k.v = (rng() & 3) ? 0 : 4 + 1 + (rng() & 3);
    t.push_back(k);
  }
  built b = build(t, 9, LZH_TAIL, L9, 3);
  // Each stream's first chunk is a full one, linked without a count.
  for (int k = 0; k < 4; k++) EXPECT_EQ(ld32(&b.stream[8 + 4 * k]) >> 31, 0u) << k;
  bytes got;
  ASSERT_EQ(decode(b.stream, b.in.size(), 9, &got), (int)b.stream.size());
  ASSERT_TRUE(got == b.in);
}

// Every truncation of a few streams and random damage: the decoder fails or
// decodes something, but stays inside its buffers (AddressSanitizer checks that).
TEST(LzhDecoder, DamagedStreamsStayInsideTheirBuffers) {
  std::vector<tok> t;
  for (uint32_t i = 0; i < 300; i++) t.push_back({i % 9 + (i == 0), 4 + i % 40, i < 4 ? 4 + 1 : (i % 5 == 0 ? 4 + i : i % 4)});
  for (uint32_t lits : {0u, 193u, 200u}) t.push_back({lits, 40, 4 + 3});
  built b = build(t, 20, LZH_TAIL, L0, 5);
  built tiny;
  tiny.in = {'a', 'b', 'c'};
  tiny.stream = endonly(tiny.in, L0);
  std::mt19937 rng(11);
  for (const built *x : {&b, &tiny}) {
    for (size_t cut = 0; cut < x->stream.size(); cut++) {
      bytes s(x->stream.begin(), x->stream.begin() + cut);
      int r = decode(s, x->in.size(), 0, nullptr);
      EXPECT_TRUE(r == -1 || r == (int)cut);
    }
  }
  for (int trial = 0; trial < 3000; trial++) {
    bytes s = b.stream;
    int flips = 1 + trial % 4;
    for (int f = 0; f < flips; f++) s[rng() % s.size()] ^= (unsigned char)(1u << (rng() % 8));
    if (trial % 7 == 0) s.resize(rng() % s.size());
    if (trial % 11 == 0)
      for (int i = 0; i < 40; i++) s.push_back((unsigned char)rng());
    bytes got;
    int r = decode(s, b.in.size(), trial % 3 == 0 ? 9 : 0, &got);
    EXPECT_TRUE(r == -1 || r == (int)s.size());
  }
}

TEST(LzhWriter, FailsWhenTheOutputIsTooSmall) {
  std::vector<tok> t;
  for (uint32_t i = 0; i < 50; i++) t.push_back({20, 4, 4 + 10});
  built b = build(t, 10, LZH_TAIL, L0, 9);
  for (size_t cap : {size_t(0), size_t(10), size_t(24), size_t(100), b.stream.size() / 2, b.in.size() / 2}) {
    bytes out(cap + 64, 0xEE);
    lzhwriter wr;
    ASSERT_EQ(lzhwini(&wr, b.in.data(), (uint32_t)b.in.size(), out.data(), (uint32_t)cap, 4, 192), 0);
    const unsigned char *p = b.in.data();
    for (const tok &k : t) {
      lzhwtok(&wr, p, p + k.lits, k.len, k.v);
      p += k.lits + k.len;
    }
    EXPECT_EQ(lzhwend(&wr, p, p + 10), 0) << cap;
    for (size_t i = cap; i < out.size(); i++) ASSERT_EQ(out[i], 0xEE) << cap;
  }
}

}  // namespace
