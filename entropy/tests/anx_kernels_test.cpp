// VexaANX kernel builds: the processor level, the selectors, and the vector builds writing
// and reading exactly the portable kernels' stream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ans.h"
#include "ansc.h"
#include "ansc_avx2.h"
#include "ansc_simd.h"
#include "ansd.h"
#include "ansd_avx2.h"
#include "ansd_simd.h"
#include "anst.h"
#include "hostinfo.h"

namespace {

typedef std::vector<unsigned char> bytes;

// Leaf 1 words of a processor with everything up to SSE4.2 and POPCNT, and the AVX bits.
const uint32_t EDXBASE = 0x800001 | 0x1008000 | 1u << 25 | 1u << 26;
const uint32_t ECXSSE42 = 1u | 1u << 9 | 1u << 19 | 0x900000;
const uint32_t OSXSAVE = 1u << 27, AVX = 1u << 28, AVX2 = 1u << 5;

TEST(AnxLevel, EveryRowOfTheTable) {
  struct Case {
    const char *what;
    cpuregs r;
    int level;
  };
  const uint32_t full = ECXSSE42 | OSXSAVE | AVX;
  const Case cases[] = {
      {"no leaf above 0", {0, EDXBASE, full, 6, AVX2}, 0},
      {"no FPU", {13, EDXBASE & ~1u, full, 6, AVX2}, 0},
      {"no MMX", {13, EDXBASE & ~0x800000u, full, 6, AVX2}, 0},
      {"no CMOV", {13, EDXBASE & ~0x8000u, full, 6, AVX2}, 0},
      {"no FXSR", {13, EDXBASE & ~0x1000000u, full, 6, AVX2}, 0},
      {"no SSE", {13, EDXBASE & ~(1u << 25), full, 6, AVX2}, 0},
      {"SSE", {13, EDXBASE & ~(1u << 26), full, 6, AVX2}, 1},
      {"SSE2", {13, EDXBASE, full & ~1u, 6, AVX2}, 2},
      {"SSE3", {13, EDXBASE, full & ~(1u << 9), 6, AVX2}, 3},
      {"SSSE3", {13, EDXBASE, full & ~(1u << 19), 6, AVX2}, 4},
      {"SSE4.1 without SSE4.2", {13, EDXBASE, full & ~(1u << 20), 6, AVX2}, 5},
      {"SSE4.1 without POPCNT", {13, EDXBASE, full & ~(1u << 23), 6, AVX2}, 5},
      {"no OSXSAVE", {13, EDXBASE, full & ~OSXSAVE, 6, AVX2}, 6},
      {"AVX without the system saving AVX state", {13, EDXBASE, full, 2, AVX2}, 6},
      {"AVX without the system saving SSE state", {13, EDXBASE, full, 4, AVX2}, 6},
      {"no AVX", {13, EDXBASE, full & ~AVX, 6, AVX2}, 6},
      {"AVX", {13, EDXBASE, full, 6, 0}, 7},
      {"AVX, leaf 7 missing", {6, EDXBASE, full, 6, AVX2}, 7},
      {"AVX2", {13, EDXBASE, full, 7, AVX2 | 1u}, 8},
  };
  for (const Case &c : cases) EXPECT_EQ(cpulevelof(&c.r), c.level) << c.what;
}

TEST(AnxLevel, ProbesOnce) {
  int level = cpuprop();
  EXPECT_GE(level, 0);
  EXPECT_LE(level, 8);
  EXPECT_EQ(iset, level);
  // A second call answers from the cache, whatever it holds.
  int saved = iset;
  iset = 3;
  EXPECT_EQ(cpuprop(), 3);
  iset = saved;
  EXPECT_EQ(cpuprop(), level);
  EXPECT_GE(cpunum(), 1);
}

TEST(AnxSelect, KernelsByLevel) {
  struct Case {
    int level;
    ansencfn enc;
    ansdecfn dec;
  };
  const Case cases[] = {
      {-5, ansenc, ansdec},   {0, ansenc, ansdec},    {4, ansenc, ansdec},    {5, anssenc, anssdec},
      {6, anssenc, anssdec},  {7, ansaenc, ansadec},  {8, ansxenc, ansxdec},  {9, ansxenc, ansxdec},
      {16, ansxenc, ansxdec},
  };
  ansencfn e0 = ansefct;
  ansdecfn d0 = ansdfct;
  for (const Case &c : cases) {
    anscset(c.level);
    ansdset(c.level);
    EXPECT_EQ(ansefct, c.enc) << c.level;
    EXPECT_EQ(ansdfct, c.dec) << c.level;
  }
  ansefct = e0;
  ansdfct = d0;
}

struct build {
  const char *name;
  ansencfn enc;
  ansdecfn dec;
  int level;  // the least processor level that runs it
};
const build builds[] = {
    {"portable", ansenc, ansdec, 0},
    {"SSE4.1", anssenc, anssdec, 5},
    {"AVX", ansaenc, ansadec, 7},
    {"AVX2", ansxenc, ansxdec, 8},
};

// The builds this processor runs; the others are reported as skipped by the caller.
std::vector<const build *> runnable() {
  std::vector<const build *> v;
  for (const build &b : builds)
    if (cpuprop() >= b.level) v.push_back(&b);
  return v;
}

#define SKIP_MISSING_BUILDS()                                                     \
  do {                                                                            \
    if (runnable().size() < 4) GTEST_SKIP() << "processor lacks a vector build"; \
  } while (0)

const size_t GUARD = 32;

// Encodes with one build into a buffer with guard bytes on both sides.
bytes encode(const build &b, const bytes &in, int bs) {
  div32init();
  size_t cap = in.size() * 2 + (in.size() / bs + 2) * (1 + ANS_HEADMAX) + 64;
  bytes buf(cap + 2 * GUARD, 0x5a);
  anxstate st;
  anseini(&st);
  unsigned char *out = buf.data() + GUARD;
  unsigned char *end = b.enc(&st, in.data(), (int)in.size(), bs, out, out + cap);
  EXPECT_NE(end, nullptr) << b.name;
  if (!end) return {};
  EXPECT_EQ(bytes(buf.begin(), buf.begin() + GUARD), bytes(GUARD, 0x5a)) << b.name;
  EXPECT_EQ(bytes(buf.end() - GUARD, buf.end()), bytes(GUARD, 0x5a)) << b.name;
  return bytes(out, end);
}

// Decodes block by block, block k with decs[k % decs.size()], into a buffer with guards,
// from a stream that ends at the end of its heap allocation; checks the guards and that
// the whole stream is consumed.
bytes decode(const std::vector<ansdecfn> &decs, const bytes &s, int outlen, int bs) {
  unsigned char *in = new unsigned char[s.size() + 1];
  unsigned char *start = in + 1, *end = start + s.size();
  if (!s.empty()) std::memcpy(start, s.data(), s.size());
  bytes buf(outlen + 2 * GUARD, 0xc3);
  unsigned char *out = buf.data() + GUARD;
  anxstate st;
  const unsigned char *p = start;
  EXPECT_EQ(ansdini(&st, &p, end), 0);
  for (int pos = 0, k = 0; pos < outlen && p; pos += bs, k++) {
    int len = outlen - pos < bs ? outlen - pos : bs;
    p = decs[k % decs.size()](&st, p, end, len, out + pos);
    if (!p) ADD_FAILURE() << "decoder failed at " << pos;
  }
  EXPECT_EQ(p, end);
  delete[] in;
  for (int j = 0; j < 8; j++) EXPECT_EQ(st.x[j], 0x8000u) << "state " << j;
  EXPECT_EQ(bytes(buf.begin(), buf.begin() + GUARD), bytes(GUARD, 0xc3));
  EXPECT_EQ(bytes(buf.end() - GUARD, buf.end()), bytes(GUARD, 0xc3));
  return bytes(out, out + outlen);
}

uint32_t rnd(uint32_t *s) {
  *s = *s * 1664525u + 1013904223u;
  return *s >> 8;
}

bytes randombytes(size_t n, uint32_t seed, int alphabet) {
  bytes b(n);
  for (auto &c : b) c = (unsigned char)(rnd(&seed) % alphabet);
  return b;
}

bytes skewed(size_t n, uint32_t seed) {
  bytes b(n);
  for (auto &c : b) {
    uint32_t r = rnd(&seed) % 1000;
    c = r < 900 ? 'e' : r < 990 ? (unsigned char)('a' + r % 7) : (unsigned char)(r & 0xff);
  }
  return b;
}

bytes text(size_t n) {
  static const char *para[] = {
      "#define ANX_LANES 8 /* states per block */\n",
      "static inline uint32_t rotl(uint32_t v, int k) { return v << k | v >> (32 - k); }\n",
      "struct anxstate { uint32_t x[8]; uint32_t lastn; uint32_t ref[256]; };\n",
      "  for (int i = 0; i < n; i++) sum += count[i];\n",
  };
  bytes b;
  uint32_t s = 7;
  while (b.size() < n) {
    const char *p = para[rnd(&s) % 4];
    b.insert(b.end(), p, p + std::strlen(p));
  }
  b.resize(n);
  return b;
}

struct input {
  std::string what;
  bytes in;
};

std::vector<input> inputs() {
  std::vector<input> v;
  // Blocks of every length mod 8 (tails of 0..7 positions), below and above one group.
  for (int n = 1; n <= 26; n++) v.push_back({"random of " + std::to_string(n), randombytes(n, n, 5)});
  bytes two(4099);
  for (size_t i = 0; i < two.size(); i++) two[i] = i % 3 ? 'a' : 'b';
  bytes rare(5003, 9);
  rare[17] = 200;  // a frequency-1 symbol
  v.push_back({"one symbol", bytes(1000, 0xfe)});
  v.push_back({"two symbols", two});
  v.push_back({"frequency 1", rare});
  v.push_back({"random", randombytes(20011, 3, 256)});
  v.push_back({"skewed", skewed(30005, 4)});
  v.push_back({"text", text(40003)});
  return v;
}

TEST(AnxBuilds, SameBytesAndEveryDecoderReadsEveryStream) {
  std::vector<const build *> bs = runnable();
  const int sizes[] = {1, 3, 8, 13, 100, 4096, 12288};
  for (const input &in : inputs())
    for (int blk : sizes) {
      SCOPED_TRACE(in.what + ", block " + std::to_string(blk));
      bytes want = encode(builds[0], in.in, blk);
      for (const build *e : bs) {
        bytes s = encode(*e, in.in, blk);
        ASSERT_EQ(s, want) << e->name << " encoder";
        for (const build *d : bs) ASSERT_EQ(decode({d->dec}, s, (int)in.in.size(), blk), in.in) << d->name << " decoder";
      }
    }
  SKIP_MISSING_BUILDS();
}

// One block by one build and the next by another: the states carry over.
TEST(AnxBuilds, MixedAcrossBlocks) {
  std::vector<const build *> bs = runnable();
  std::vector<ansdecfn> all;
  for (const build *b : bs) all.push_back(b->dec);
  std::vector<ansdecfn> rev(all.rbegin(), all.rend());
  bytes in = skewed(50001, 11);
  for (int blk : {9, 1000, 4097}) {
    SCOPED_TRACE(blk);
    bytes s = encode(builds[0], in, blk);
    EXPECT_EQ(decode(all, s, (int)in.size(), blk), in);
    EXPECT_EQ(decode(rev, s, (int)in.size(), blk), in);
  }
  SKIP_MISSING_BUILDS();
}

// Fixed-seed differential run over random lengths, alphabets and block sizes.
TEST(AnxBuilds, RandomDifferential) {
  std::vector<const build *> bs = runnable();
  uint32_t seed = 2024;
  for (int round = 0; round < 300; round++) {
    size_t n = rnd(&seed) % 3000;
    int alphabet = 1 + (int)(rnd(&seed) % 256);
    int blk = 1 + (int)(rnd(&seed) % 700);
    bytes in = randombytes(n, rnd(&seed), alphabet);
    if (round % 3 == 0) in = skewed(n, seed);
    SCOPED_TRACE("round " + std::to_string(round));
    bytes want = encode(builds[0], in, blk);
    for (const build *e : bs) {
      bytes s = encode(*e, in, blk);
      ASSERT_EQ(s, want) << e->name;
      ASSERT_EQ(decode({e->dec}, want, (int)n, blk), in) << e->name;
    }
  }
  SKIP_MISSING_BUILDS();
}

// A capacity too small for the stream fails in every build, without writing past it.
TEST(AnxBuilds, OutputRoom) {
  bytes in = text(3000);
  for (const build *b : runnable()) {
    bytes want = encode(*b, in, 1000);
    for (size_t cap = want.size() - 40; cap <= want.size(); cap++) {
      bytes buf(cap + GUARD, 0x77);
      anxstate st;
      anseini(&st);
      unsigned char *end = b->enc(&st, in.data(), (int)in.size(), 1000, buf.data(), buf.data() + cap);
      if (cap < want.size())
        EXPECT_EQ(end, nullptr) << b->name << " " << cap;
      else
        EXPECT_EQ(bytes(buf.data(), buf.data() + cap), want) << b->name;
      EXPECT_EQ(bytes(buf.begin() + cap, buf.end()), bytes(GUARD, 0x77)) << b->name << " " << cap;
    }
  }
  SKIP_MISSING_BUILDS();
}

// Runs ransdecompress with one build's decoder on a copy of s that ends exactly at the end
// of its heap allocation, into an exactly sized output.
int decodeexact(const build &b, const bytes &s, int outlen, int bs) {
  ansdecfn d0 = ansdfct;
  int old = seg_anx;
  ansdfct = b.dec;
  seg_anx = bs;
  unsigned char *in = new unsigned char[s.size() + 1];
  if (!s.empty()) std::memcpy(in + 1, s.data(), s.size());
  unsigned char *out = new unsigned char[outlen + 1];
  int r = ransdecompress(in + 1, (int)s.size(), outlen, out);
  delete[] out;
  delete[] in;
  ansdfct = d0;
  seg_anx = old;
  return r;
}

// Damaged streams: a cut anywhere fails cleanly in every build, flipped bits never make
// a decoder read or write outside its buffers.
TEST(AnxBuilds, DamagedStreams) {
  struct Case {
    const char *what;
    bytes in;
    int bs;
  };
  const Case cases[] = {
      {"text", text(3001), 1000},
      {"skewed", skewed(2003, 5), 12288},
      {"random", randombytes(1500, 6, 256), 257},
      {"mixed blocks", bytes(700, 3), 64},
  };
  for (const build *b : runnable())
    for (const Case &k : cases) {
      SCOPED_TRACE(std::string(b->name) + ": " + k.what);
      bytes s = encode(builds[0], k.in, k.bs);
      int n = (int)k.in.size();
      ASSERT_EQ(decodeexact(*b, s, n, k.bs), (int)s.size());
      for (size_t len = 0; len < s.size(); len++) EXPECT_LT(decodeexact(*b, bytes(s.begin(), s.begin() + len), n, k.bs), 0) << len;
      uint32_t seed = 99;
      for (int i = 0; i < 400; i++) {
        bytes d = s;
        for (int f = 1 + (int)(rnd(&seed) % 3); f > 0; f--) d[rnd(&seed) % d.size()] ^= (unsigned char)(1 << (rnd(&seed) % 8));
        decodeexact(*b, d, n, k.bs);
      }
    }
  SKIP_MISSING_BUILDS();
}

}  // namespace
