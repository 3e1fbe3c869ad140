// Experimental ANS coders: round trips over many inputs and block framings, the
// normalisation rules, the refusals and damaged streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "anst.h"
#include "head_brisal.h"
#include "narans.h"
#include "rans.h"
#include "rans64.h"
#include "tans.h"
#include "tanst.h"
#include "vexahf_fixtures.h"

namespace {

using fixtures::bytes;

// Sets a block-size global for one scope.
struct setscope {
  int *g, old;
  setscope(int *g_, int v) : g(g_), old(*g_) { *g = v; }
  ~setscope() { *g = old; }
};

struct coder {
  const char *name;
  int *seg;  // the block size it reads, if any
  // Compress into a buffer of the room the coder asks for; returns the stream.
  std::function<int(const bytes &, bytes &)> comp;
  std::function<int(const unsigned char *, int, unsigned char *)> decomp;
  bool framed;
};

size_t blocks(size_t len, int bs) { return len / (size_t)bs + 1; }

const coder coders[] = {
    {"tansb", nullptr,
     [](const bytes &in, bytes &out) {
       out.assign(in.size() * 3 / 2 + 600, 0);
       return tansbcompress(in.data(), (int)in.size(), out.data());
     },
     tansbdecompress, false},
    {"ransb", nullptr,
     [](const bytes &in, bytes &out) {
       out.assign(in.size() * 3 / 2 + 600, 0);
       return ransbcompress(in.data(), (int)in.size(), out.data());
     },
     ransbdecompress, false},
    {"ransr", &seg_ans,
     [](const bytes &in, bytes &out) {
       out.assign(in.size() * 3 / 2 + 602 * blocks(in.size(), seg_ans), 0);
       return ransrcompress(in.data(), (int)in.size(), out.data());
     },
     ransrdecompress, true},
    {"ransw", &seg_ans,
     [](const bytes &in, bytes &out) {
       out.assign(in.size() * 3 / 2 + 602 * blocks(in.size(), seg_ans), 0);
       return ranswcompress(in.data(), (int)in.size(), out.data());
     },
     ranswdecompress, true},
    {"nans", nullptr,
     [](const bytes &in, bytes &out) {
       out.assign(in.size() * 2 + 16, 0);
       return nansenc(in.data(), (int)in.size(), out.data(), out.data() + out.size());
     },
     nansdec, false},
    {"anst", &seg_anx,
     [](const bytes &in, bytes &out) {
       out.assign(in.size() + 3 * blocks(in.size(), seg_anx), 0);
       return anstenc(in.data(), (int)in.size(), out.data(), out.data() + out.size());
     },
     [](const unsigned char *in, int outlen, unsigned char *out) { return anstdec(in, out, outlen); }, true},
};

// The most any of the decoders may read for outlen bytes of a damaged stream: a header,
// four bytes a symbol, and a full u16 frame per block.
size_t readbound(size_t outlen, int bs) { return 1024 + 4 * outlen + blocks(outlen, bs) * 65540; }

bytes roundtrip(const coder &c, const bytes &in, int *clen) {
  bytes stream;
  int n = c.comp(in, stream);
  *clen = n;
  EXPECT_GE(n, 0);
  stream.resize(n > 0 ? n : 0);
  bytes out(in.size(), 0xa5);  // exactly outlen: an overrun fails under the sanitizers
  int r = c.decomp(stream.data(), (int)in.size(), out.data());
  EXPECT_EQ(r, n) << "a sound stream is read to its end";
  return out;
}

struct input {
  const char *what;
  bytes data;
};

std::vector<input> inputs() {
  bytes all(256);
  for (int i = 0; i < 256; i++) all[i] = (unsigned char)i;
  bytes two = fixtures::randombytes(3000, 3);
  for (auto &b : two) b = (b & 1) ? 'x' : 'y';
  bytes rare = fixtures::repeated(5000, 'e');
  rare[1234] = 0;  // one symbol with a single occurrence
  return {
      {"empty", {}},
      {"one byte", {0x41}},
      {"two bytes", {0xff, 0x00}},
      {"one symbol", fixtures::repeated(3000, 'q')},
      {"two symbols", two},
      {"one rare symbol", rare},
      {"every byte value once", all},
      {"random", fixtures::randombytes(20000, 11)},
      {"skewed", fixtures::skewed(20000, 5)},
      {"text", fixtures::text(30000, 9)},
  };
}

TEST(ExpCoders, RoundTrips) {
  for (const coder &c : coders) {
    for (const input &in : inputs()) {
      SCOPED_TRACE(std::string(c.name) + ": " + in.what);
      int clen;
      EXPECT_EQ(roundtrip(c, in.data, &clen), in.data);
      if (!in.data.empty()) {
        EXPECT_GT(clen, 0);
      }
    }
  }
}

TEST(ExpCoders, GoldenStreamsOfOneByte) {
  // The table of "a": 97 zeros as a run, then 4096 for 'a', which leaves the static coders' states
  // where they start.
  const std::string head = "62 0060 9000";
  const std::string s64 = "0000008000000000", s32 = "00000100";
  std::string w8;
  for (int j = 0; j < 8; j++) w8 += s32;
  struct Case {
    const char *name;
    std::string hex;
  };
  const Case cases[] = {
      // Count byte 26, then one word holding the two 13-bit states 4096.
      {"tansb", head + "1a 0000000002001000"},
      {"ransb", head + s64 + s64},
      {"ransr", "1500" + head + s64 + s64},
      {"ransw", "2500" + head + w8},
      // 2^23 sends its low byte first (at 32 << 18); then 2^15 / 32 * 8192 + 97 * 32 is the state.
      {"nans", "200c8000 00"},
      {"anst", "0100 61"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const coder *k = nullptr;
    for (const coder &d : coders)
      if (!std::strcmp(d.name, c.name)) k = &d;
    ASSERT_NE(k, nullptr);
    bytes in = {'a'}, stream;
    int n = k->comp(in, stream);
    ASSERT_GT(n, 0);
    stream.resize(n);
    EXPECT_EQ(stream, fixtures::fromhex(c.hex.c_str()));
  }
}

TEST(ExpCoders, CompressWhatCompresses) {
  bytes text = fixtures::text(30000, 9), one = fixtures::repeated(30000, 'z');
  for (const coder &c : coders) {
    SCOPED_TRACE(c.name);
    bytes s;
    int nt = c.comp(text, s), n1 = c.comp(one, s);
    EXPECT_LT(nt, (int)text.size() * 7 / 10);
    // The adaptive coder refreshes its table only at halvings, so it learns slowest.
    EXPECT_LT(n1, (int)one.size() / 4);
  }
}

TEST(ExpCoders, BlockFramesAcrossSeveralBlocks) {
  bytes mixed = fixtures::text(4000, 2);
  bytes run(1500, 0xfe), rnd = fixtures::randombytes(2500, 8);
  mixed.insert(mixed.end(), run.begin(), run.end());
  mixed.insert(mixed.end(), rnd.begin(), rnd.end());
  struct Case {
    const char *what;
    int bs;
    bytes in;
  };
  const Case cases[] = {
      {"text, last block short", 1000, fixtures::text(5500, 4)},
      {"text, exact multiple", 1000, fixtures::text(6000, 4)},
      {"one byte more than a block", 1000, fixtures::text(1001, 4)},
      {"text, run and random blocks", 1000, mixed},
      {"blocks of one byte", 1, fixtures::text(40, 4)},
      {"odd block size", 777, fixtures::skewed(9000, 6)},
  };
  for (const coder &c : coders) {
    if (!c.framed) continue;
    for (const Case &k : cases) {
      SCOPED_TRACE(std::string(c.name) + ": " + k.what);
      setscope seg(c.seg, k.bs);
      int clen;
      EXPECT_EQ(roundtrip(c, k.in, &clen), k.in);
    }
  }
}

TEST(ExpCoders, TanstFrames) {
  setscope seg(&seg_anx, 1000);
  bytes in(1000, 'k');
  bytes rnd = fixtures::randombytes(1000, 1), txt = fixtures::text(1000, 1);
  in.insert(in.end(), rnd.begin(), rnd.end());
  in.insert(in.end(), txt.begin(), txt.end());
  bytes out(in.size() + 16);
  int n = anstenc(in.data(), (int)in.size(), out.data(), out.data() + out.size());
  ASSERT_GT(n, 0);
  // A run block is 1 and its byte; a random block is stored raw under its length.
  EXPECT_EQ(out[0] | out[1] << 8, 1);
  EXPECT_EQ(out[2], 'k');
  EXPECT_EQ(out[3] | out[4] << 8, 1000);
  EXPECT_EQ(0, std::memcmp(out.data() + 5, rnd.data(), 1000));
  int coded = out[1005] | out[1006] << 8;
  EXPECT_GT(coded, 1);
  EXPECT_LT(coded, 1000);
  EXPECT_EQ(n, 1007 + coded);
  EXPECT_EQ(tansb_enc(in.data(), 1000, out.data(), out.data() + out.size()), 1);
}

TEST(ExpCoders, Refusals) {
  bytes text = fixtures::text(5000, 3);
  bytes out(200000);
  unsigned char *o = out.data();
  const int tl = (int)text.size();
  {
    setscope seg(&seg_ans, 0);
    EXPECT_EQ(ransrcompress(text.data(), tl, o), 0);
    EXPECT_EQ(ranswcompress(text.data(), tl, o), 0);
    EXPECT_EQ(ransrdecompress(o, tl, o + 100000), -1);
  }
  {
    // Coded blocks above 65535 bytes do not fit their u16 frame.
    setscope seg(&seg_ans, 100000);
    bytes rnd = fixtures::randombytes(100000, 2);
    bytes big(rnd.size() * 2 + 1000);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ranswcompress(rnd.data(), (int)rnd.size(), big.data()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATAL");
    EXPECT_EQ(ransrcompress(rnd.data(), (int)rnd.size(), big.data()), 0);
  }
  for (int bs : {0, 65536}) {
    setscope seg(&seg_anx, bs);
    EXPECT_EQ(anstenc(text.data(), tl, o, o + out.size()), 0);
    EXPECT_EQ(anstdec(o, o + 100000, 10), -1);
  }
  // Output room: a failed call, never an exit, and nothing written past the room.
  struct Room {
    const char *what;
    std::function<int(unsigned char *, unsigned char *)> call;
  };
  const Room rooms[] = {
      {"ransw_compress", [&](unsigned char *b, unsigned char *e) { return ransw_compress(text.data(), tl, b, e); }},
      {"ransr_compress", [&](unsigned char *b, unsigned char *e) { return ransr_compress(text.data(), tl, b, e); }},
      {"tansb_enc", [&](unsigned char *b, unsigned char *e) { return tansb_enc(text.data(), tl, b, e); }},
      {"nansenc", [&](unsigned char *b, unsigned char *e) { return nansenc(text.data(), tl, b, e); }},
      {"anstenc", [&](unsigned char *b, unsigned char *e) { return anstenc(text.data(), tl, b, e); }},
  };
  for (const Room &r : rooms) {
    SCOPED_TRACE(r.what);
    for (size_t room : {0, 10, 200, 1000, 2000}) {
      bytes buf(room + 64, 0x5c);
      testing::internal::CaptureStdout();
      EXPECT_EQ(r.call(buf.data(), buf.data() + room), 0) << room;
      std::string said = testing::internal::GetCapturedStdout();
      EXPECT_EQ(said, std::string(r.what) == "ransw_compress" ? "FATAL" : "") << room;
      for (size_t i = room; i < buf.size(); i++) ASSERT_EQ(buf[i], 0x5c) << room;
    }
  }
}

TEST(ExpCoders, NaransLengthLimit) {
  bytes big = fixtures::text(NANS_MAXLEN + 1, 12);
  bytes out(big.size() * 2 + 16);
  EXPECT_EQ(nansenc(big.data(), (int)big.size(), out.data(), out.data() + out.size()), 0);
  big.pop_back();
  int n = nansenc(big.data(), (int)big.size(), out.data(), out.data() + out.size());
  ASSERT_GT(n, 0);
  bytes back(big.size());
  EXPECT_EQ(nansdec(out.data(), (int)back.size(), back.data()), n);
  EXPECT_EQ(back, big);
  // The empty input is the lone starting state.
  EXPECT_EQ(nansenc(big.data(), 0, out.data(), out.data() + 4), 4);
  EXPECT_EQ(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24, 1 << 23);
}

TEST(ExpCoders, NormalizationRules) {
  struct Case {
    const char *what;
    std::vector<uint32_t> count;
    std::vector<uint16_t> want;  // empty: only the invariants
  };
  const Case cases[] = {
      {"exact", {1, 1, 2}, {1024, 1024, 2048}},
      // 4.096 rounds down (4 * 5 > 4.096^2); 4091.904 rounds up.
      {"geometric rounding", {1, 999}, {4, 4092}},
      // 1/3 each: 1365.33 rounds down thrice, the lost count goes to the first of the ties.
      {"ties", {1, 1, 1}, {}},
      {"one symbol", {0, 0, 7}, {0, 0, 4096}},
      {"a single occurrence among many", {1, 100000}, {1, 4095}},
      {"absent symbols stay 0", {5, 0, 0, 5}, {2048, 0, 0, 2048}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int n = (int)c.count.size();
    uint32_t len = 0;
    for (uint32_t v : c.count) len += v;
    uint16_t f[256];
    normalize_counts(c.count.data(), n, len, f);
    EXPECT_EQ(cbsum(f, n), 4096u);
    for (int s = 0; s < n; s++) EXPECT_EQ(f[s] > 0, c.count[s] > 0) << s;
    if (!c.want.empty()) {
      for (int s = 0; s < n; s++) EXPECT_EQ(f[s], c.want[s]) << s;
    }
  }
  // Random histograms: the sum holds and every present symbol keeps a count.
  uint64_t seed = 99;
  for (int k = 0; k < 100; k++) {
    uint32_t count[256], len = 0;
    int n = 1 + (int)(fixtures::next(&seed) % 256);
    for (int s = 0; s < n; s++) {
      uint32_t r = fixtures::next(&seed);
      count[s] = r % 4 ? r % 50 : r % 100000;
      len += count[s];
    }
    if (!len) continue;
    uint16_t f[256];
    normalize_counts(count, n, len, f);
    ASSERT_EQ(cbsum(f, n), 4096u);
    for (int s = 0; s < n; s++) ASSERT_EQ(f[s] > 0, count[s] > 0);
  }
}

TEST(ExpCoders, NormalizeFreqsStealsFromTheSmallestWidth) {
  // 'a' once among 10000: scaled to width 0, it takes one from b (width 2), not c.
  uint32_t freqs[256] = {}, cum[257];
  freqs['a'] = 1;
  freqs['b'] = 6;
  freqs['c'] = 9993;
  calc_cum_freqs(freqs, cum);
  normalize_freqs(freqs, cum, 4096);
  EXPECT_EQ(freqs['a'], 1u);
  EXPECT_EQ(freqs['b'], 1u);
  EXPECT_EQ(freqs['c'], 4094u);
  EXPECT_EQ(cum[256], 4096u);
}

TEST(ExpCoders, DamagedHeaders) {
  bytes text = fixtures::text(3000, 21);
  struct Damage {
    const char *what;
    std::function<void(bytes &, size_t)> apply;  // stream, offset of the table header
  };
  const Damage damages[] = {
      {"a count one higher", [](bytes &s, size_t h) { s[h + 1] = (unsigned char)(s[h + 1] + 1); }},
      {"entry count 1", [](bytes &s, size_t h) { s[h] = 1; }},
      {"a run past the entries", [](bytes &s, size_t h) { s[h] = 2, s[h + 1] = 0, s[h + 2] = 0x7f; }},
      {"all counts zero", [](bytes &s, size_t h) { s[h] = 1, s[h + 1] = 0, s[h + 2] = 0; }},
  };
  for (const coder &c : coders) {
    if (!std::strcmp(c.name, "nans")) continue;  // adaptive: no table
    setscope seg(c.seg ? c.seg : &seg_ans, c.seg ? 1000 : seg_ans);
    bytes sound;
    int n = c.comp(text, sound);
    ASSERT_GT(n, 0) << c.name;
    sound.resize(n);
    size_t h = c.framed ? 2 : 0;
    for (const Damage &d : damages) {
      SCOPED_TRACE(std::string(c.name) + ": " + d.what);
      bytes s = sound;
      d.apply(s, h);
      s.resize(s.size() + readbound(text.size(), 1000), 0);
      bytes out(text.size(), 0);
      EXPECT_EQ(c.decomp(s.data(), (int)text.size(), out.data()), -1);
    }
  }
}

TEST(ExpCoders, DamagedStreamsStayInBounds) {
  bytes text = fixtures::text(4000, 31);
  for (const coder &c : coders) {
    setscope seg(c.seg ? c.seg : &seg_ans, c.seg ? 1000 : seg_ans);
    bytes sound;
    int n = c.comp(text, sound);
    ASSERT_GT(n, 0) << c.name;
    sound.resize(n);
    uint64_t seed = 5;
    int caught = 0, trials = 0;
    for (int k = 0; k < 300; k++) {
      bytes s = sound;
      int flips = 1 + (int)(fixtures::next(&seed) % 4);
      for (int f = 0; f < flips; f++) s[fixtures::next(&seed) % s.size()] ^= (unsigned char)(1 + fixtures::next(&seed) % 255);
      if (k % 3 == 0) s.resize(fixtures::next(&seed) % s.size());  // cut short
      size_t keep = s.size();
      s.resize(keep + readbound(text.size(), 1000), 0);
      bytes out(text.size(), 0);  // exact: writing past it fails under the sanitizers
      int r = c.decomp(s.data(), (int)text.size(), out.data());
      trials++;
      caught += r < 0 || out != text;
    }
    // Most damage is noticed, through the header checks and the final states.
    EXPECT_GT(caught, trials * 9 / 10) << c.name;
  }
}

}  // namespace
