// The decoders against generated token lists and a plain byte-by-byte
// decoder, and on damaged streams: they never read or write outside their
// buffers, and never loop without progress.
#include <gtest/gtest.h>

#include <random>

#include "lz8c.h"
#include "lz8d.h"
#include "lzbd.h"
#include "lztestutil.h"

using namespace lztest;

namespace {

struct Fmt {
  const char *name;
  Format f;
  int (*dec)(lzparams *);
  int lev;
  size_t base;
};

const Fmt kFormats[] = {
    {"lz8", LZ8, lz8d, 0, 4},
    {"lzb level 0", LZB4, lzbd, 0, 4},
    {"lzb level 2", LZB3, lzbd, 2, 3},
    {"lzb level 9", LZBX, lzbd, 9, 3},
};

const size_t kLitEdges[] = {0, 1, 2, 3, 6, 7, 8, 14, 15, 16, 17, 31, 32, 33, 254, 255, 256, 382, 383};
const size_t kLenEdges[] = {0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15, 16, 28, 29, 30, 31, 250, 251, 252, 378, 379};

// A random token list of the format, with its literal bytes.
void generate(const Fmt &fm, std::mt19937 &g, size_t ntok, std::vector<Token> *toks, Bytes *lits) {
  toks->clear();
  *lits = randbytes(1 << 20, g());
  size_t produced = 0, last = 1;
  auto pick = [&](size_t n) { return (size_t)(g() % n); };
  for (size_t k = 0; k < ntok; k++) {
    Token t{};
    t.nlit = pick(4) ? pick(20) : kLitEdges[pick(sizeof kLitEdges / sizeof *kLitEdges)];
    size_t extra = pick(3) ? pick(24) : kLenEdges[pick(sizeof kLenEdges / sizeof *kLenEdges)];
    const size_t have = produced + t.nlit;
    if (have == 0) t.nlit = 1;
    const size_t avail = produced + t.nlit;
    size_t maxoff = fm.f == LZ8 ? 65535 : fm.f == LZBX ? 0x7FFFFFFF : 16777215;
    if (maxoff > avail) maxoff = avail;
    switch (pick(4)) {
      case 0: t.off = 1 + pick(std::min<size_t>(20, maxoff)); break;
      case 1: t.off = maxoff; break;
      default: t.off = 1 + pick(maxoff); break;
    }
    if (fm.f == LZB4 || fm.f == LZB3) {
      // Any form that holds the offset.
      int lo = t.off <= 1023 ? 0 : t.off <= 65535 ? 1 : 2;
      t.form = lo + (int)pick((size_t)(3 - lo));
    } else if (fm.f == LZBX) {
      if (pick(3) == 0) {
        t.form = 4;
        t.off = last;
      } else {
        t.form = t.off <= 1023 ? 0 : t.off <= 32767 ? 1 : t.off >= 32768 && pick(2) ? 3 : 2;
        last = t.off;
      }
    }
    const size_t base = fm.f == LZBX ? (t.form == 2 ? 5 : t.form == 3 ? 6 : 3) : fm.base;
    t.len = base + extra;
    toks->push_back(t);
    produced += t.nlit + t.len;
  }
  toks->push_back({pick(40), pick(40), 0, 0});
}

TEST(LzDecoders, MatchAPlainDecoderOnGeneratedTokens) {
  std::mt19937 g(2024);
  for (const Fmt &fm : kFormats) {
    for (int round = 0; round < 60; round++) {
      std::vector<Token> toks;
      Bytes lits;
      generate(fm, g, 1 + round * 5, &toks, &lits);
      const Bytes s = writetokens(fm.f, toks, lits), want = expand(toks, lits);
      SCOPED_TRACE(std::string(fm.name) + " round " + std::to_string(round));
      Bytes ref;
      ASSERT_TRUE(refdecode(fm.f, s, want.size(), &ref, nullptr, nullptr));
      ASSERT_TRUE(ref == want);
      decoded d = decode(fm.dec, fm.lev, s, want.size());
      ASSERT_TRUE(d.out == want);
      EXPECT_EQ(d.ret, (int)s.size());
      EXPECT_TRUE(d.guards);
    }
  }
}

// Long lists, so that the fast loops run far past their start and their
// 64 KiB warm-up before the exact tail takes over.
TEST(LzDecoders, MatchAPlainDecoderOnLongTokenLists) {
  std::mt19937 g(77);
  for (const Fmt &fm : kFormats) {
    for (int round = 0; round < 3; round++) {
      std::vector<Token> toks;
      Bytes lits;
      generate(fm, g, 12000, &toks, &lits);
      const Bytes s = writetokens(fm.f, toks, lits), want = expand(toks, lits);
      SCOPED_TRACE(std::string(fm.name) + " round " + std::to_string(round));
      ASSERT_GT(want.size(), (size_t)(1 << 18));
      decoded d = decode(fm.dec, fm.lev, s, want.size());
      ASSERT_TRUE(d.out == want);
      EXPECT_EQ(d.ret, (int)s.size());
      EXPECT_TRUE(d.guards);
    }
  }
}

// Streams that break a rule of the format, each caught.
TEST(LzDecoders, RejectBrokenTokens) {
  struct Case {
    const char *name;
    int (*dec)(lzparams *);
    int lev;
    const char *stream;
    size_t outlen;
  } cases[] = {
      {"lz8 offset before the output", lz8d, 0, "10 02 00 41 00 00 00", 8},
      {"lz8 match past the output", lz8d, 0, "1f 01 00 20 41 00 00 00", 20},
      {"lz8 literals past the input", lz8d, 0, "50 00 00 41 42", 5},
      {"lz8 literals past the output", lz8d, 0, "30 00 00 41 42 43", 2},
      {"lz8 literal extension cut", lz8d, 0, "f0 00 00 ff", 300},
      {"lz8 raw tail cut", lz8d, 0, "10 00 00 41 42", 3},
      {"lz8 no end token", lz8d, 0, "10 01 00 41", 5},
      {"lzb offset 0 in a medium token", lzbd, 0, "28 00 00 41 00 00", 5},
      {"lzb offset 0 with M 7", lzbd, 0, "17 00 00 41", 300},
      {"lzb token cut", lzbd, 0, "18 01", 8},
      {"lzb level 9 repeat before the output", lzbd, 9, "38 00 00", 3},
      {"lzb level 9 extra-long token cut", lzbd, 9, "28 02 00 00", 10},
  };
  for (const Case &c : cases) {
    decoded d = decode(c.dec, c.lev, hexbytes(c.stream), c.outlen);
    EXPECT_EQ(d.ret, -1) << c.name;
    EXPECT_TRUE(d.guards) << c.name;
  }
}

// A match that runs past the output ends the decoding, even when the tokens
// after it would fill the output exactly as if the match were left out.
TEST(LzDecoders, RejectALongMatchPastTheOutput) {
  const Bytes lits = randbytes(256, 5);
  for (size_t len : {200, 230, 258}) {
    std::vector<Token> toks = {{8, len, 8, 0}};
    for (int k = 0; k < 10; k++) toks.push_back({2, 7, 3, 0});
    toks.push_back({5, 100, 0, 0});  // a long raw tail: the end token is met in the fast loop
    size_t without = 0;
    for (const Token &t : toks) without += t.nlit + t.len;
    without -= len;
    decoded d = decode(lz8d, 0, writetokens(LZ8, toks, lits), without);
    EXPECT_EQ(d.ret, -1) << "match of " << len;
    EXPECT_TRUE(d.guards);
  }
}

// An offset past the bytes produced is caught wherever it comes: at every
// token after a few input bytes have produced a long run.
TEST(LzDecoders, RejectOffsetsPastTheOutputAfterALongRun) {
  const Bytes lits = randbytes(4096, 1);
  for (const Fmt &fm : kFormats) {
    // Short tokens that produce more than they read.
    const size_t fill = fm.f == LZ8 ? 16 : fm.base + 6;
    for (size_t run : {40, 200, 5000}) {
      for (size_t nfill = 0; nfill <= 60; nfill++) {
        for (size_t bad : {(size_t)1 << 15, (size_t)65535}) {
          std::vector<Token> toks = {{8, run, 8, 0}};
          for (size_t k = 0; k < nfill; k++) toks.push_back({0, fill, 8 + k % 5, 0});
          const int form = fm.f == LZ8 ? 0 : fm.f == LZBX && bad > 32767 ? 2 : 1;
          toks.push_back({0, form == 2 ? 5 : fm.base, bad, form});
          for (int k = 0; k < 30; k++) toks.push_back({2, fm.base + 3, 3, 0});
          toks.push_back({5, 16, 0, 0});
          size_t total = 0;
          for (const Token &t : toks) total += t.nlit + t.len;
          decoded d = decode(fm.dec, fm.lev, writetokens(fm.f, toks, lits), total);
          EXPECT_EQ(d.ret, -1) << fm.name << " run " << run << " after " << nfill << " offset " << bad;
          EXPECT_TRUE(d.guards);
        }
      }
    }
  }
}

// Valid streams with bits flipped, cut short, given a random tail or decoded
// with the wrong length: the decoders stop and stay inside their buffers.
TEST(LzDecoders, DamagedStreamsStayInsideTheBuffers) {
  std::mt19937 g(99);
  for (const Fmt &fm : kFormats) {
    std::vector<std::pair<Bytes, size_t>> streams;  // stream, decoded length
    for (int k = 0; k < 6; k++) {
      std::vector<Token> toks;
      Bytes lits;
      generate(fm, g, 40, &toks, &lits);
      streams.push_back({writetokens(fm.f, toks, lits), expand(toks, lits).size()});
    }
    if (fm.f == LZ8 || fm.f == LZB4) {
      for (const Bytes &in : {text(20000, 1), Bytes(5000, 0), periodic(3000, 3, 4), randbytes(2000, 5)}) {
        encoded e = encode(fm.f == LZ8 ? lz8c : lzbc, 0, 12, in, roomy(in.size()));
        streams.push_back({e.stream, in.size()});
      }
    }
    for (const auto &sv : streams) {
      const Bytes &s = sv.first;
      const size_t n = sv.second;
      for (int m = 0; m < 150; m++) {
        Bytes d = s;
        size_t outlen = n;
        switch (m % 5) {
          case 0:
          case 1:
            for (int b = 0; b <= m % 3; b++) d[g() % d.size()] ^= (unsigned char)(1u << (g() % 8));
            break;
          case 2: d.resize(g() % d.size()); break;
          case 3: {
            size_t cut = g() % d.size();
            d.resize(cut);
            Bytes r = randbytes(g() % 64, g());
            d.insert(d.end(), r.begin(), r.end());
            break;
          }
          default: outlen = (size_t)std::max<int64_t>(0, (int64_t)n + (int64_t)(g() % 41) - 20); break;
        }
        decoded r = decode(fm.dec, fm.lev, d, outlen);
        ASSERT_TRUE(r.guards) << fm.name << " mutation " << m;
        ASSERT_LE(r.ret, (int)d.size()) << fm.name << " mutation " << m;
      }
    }
  }
}

}  // namespace
