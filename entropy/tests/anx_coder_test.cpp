// VexaANX and VexaANS streams: golden bytes, round trips over block sizes, room and damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ans.h"
#include "ans64d.h"
#include "ansd.h"
#include "anst.h"
#include "anst64.h"

namespace {

// Drives two rANS codecs through one struct of function pointers, so a single test body serves
// both. The usual path is a generated input, compress() into a generous buffer, decompress() from
// an exactly sized copy, then a comparison of the output and of the returned length with the
// stream size. The codec calls take no block size: both directions read it from the global
// seg_anx, which must hold the same value for encoding and decoding. Tests of limits, room and
// damage call the codecs directly or alter the stream, and use known fill bytes to see what was
// written.
typedef std::vector<unsigned char> bytes;

// Takes two digits at a time, so an odd last digit is dropped; std::stoi throws if a pair does not
// start with a hex digit.
bytes unhex(const std::string &h) {
  bytes b;
  for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back((unsigned char)std::stoi(h.substr(i, 2), nullptr, 16));
  return b;
}

// comp takes the input and its length, then the start and end of the output, and returns the
// stream size or 0 when it fails. decomp takes the stream, its length and the exact output length,
// and returns the bytes consumed or a negative value.
struct codec {
  const char *name;
  int (*comp)(const unsigned char *, int, unsigned char *, unsigned char *);
  int (*decomp)(const unsigned char *, int, int, unsigned char *);
  int word;  // bytes per renormalisation word
};
const codec anx = {"VexaANX", ranscompress, ransdecompress, 2};
const codec ans = {"VexaANS", rans64compress, rans64decompress, 4};
const codec codecs[] = {anx, ans};

// Sets seg_anx for one scope.
struct segscope {
  int old;
  // The initialiser saves the old value before the body overwrites it, so nested scopes unwind in
  // the right order.
  explicit segscope(int v) : old(seg_anx) { seg_anx = v; }
  ~segscope() { seg_anx = old; }
};

// bs must be at least 1 because the room estimate divides by it. A failed encode is reported
// without stopping the test, and the caller gets an empty stream.
bytes compress(const codec &c, const bytes &in, int bs) {
  segscope seg(bs);
  // A header per block, though tiny blocks have small ones.
  size_t heads = std::min((in.size() / bs + 2) * (1 + ANS_HEADMAX), in.size() * 64);
  // Empty input makes heads 0, and the 4096 spare bytes then have to hold the 37-byte stream that
  // is still written.
  bytes out(in.size() * 2 + heads + 4096);
  int n = c.comp(in.data(), (int)in.size(), out.data(), out.data() + out.size());
  EXPECT_GT(n, 0);
  out.resize(n > 0 ? n : 0);
  return out;
}

// Decodes a copy of the stream that ends exactly at the end of its heap allocation into a
// buffer of exactly outlen bytes, so that the sanitizers see any read or write past them.
bytes decompress(const codec &c, const bytes &stream, int outlen, int bs, int *ret = nullptr) {
  segscope seg(bs);
  unsigned char *in = new unsigned char[stream.size() + 1];  // + 1: an empty stream too
  unsigned char *at = in + 1;
  if (!stream.empty()) std::memcpy(at, stream.data(), stream.size());
  // The fill shows which output bytes the decoder left alone; DamagedHeadersStop compares against
  // this same 0xa5.
  bytes out(outlen, 0xa5);
  int r = c.decomp(at, (int)stream.size(), outlen, out.data());
  delete[] in;
  if (ret) *ret = r;
  return out;
}

// Eight little-endian states of 0x8000 take 32 bytes, then comes 0xff for the last table index
// (255) and one word for a one-entry frequency table.
const std::string headempty = "0080000000800000008000000080000000800000008000000080000000800000ff00008000";
// The same 37-byte layout, with four 64-bit states of 0x80000000 in the first 32 bytes.
const std::string head64empty = "0000008000000000000000800000000000000080000000000000008000000000ff00008000";

TEST(AnxGolden, Streams) {
  struct Case {
    const char *what;
    const codec *c;
    bytes in;
    int bs;
    std::string hex;
  };
  bytes skew = unhex("61616163616162616162616261616161616161616261616261616363626162626161616162616161");
  // A block with one distinct symbol leaves the states alone and stores just that symbol, with
  // 0xfe in front of 0xfe or 0xff. Blocks of 2 over 1 1 ff ff 2 therefore add 01, feff and 02.
  // Other blocks start with a plain 0xff, followed by their header.
  const Case cases[] = {
      {"empty", &anx, {}, 12288, headempty},
      {"one symbol", &anx, bytes(100, 0x41), 12288, headempty + "41"},
      {"one symbol 0xfe", &anx, bytes(100, 0xfe), 12288, headempty + "fefe"},
      {"one symbol 0xff", &anx, bytes(5, 0xff), 12288, headempty + "feff"},
      {"single-symbol blocks", &anx, {1, 1, 0xff, 0xff, 2}, 2, headempty + "01feff02"},
      {"two symbols", &anx, {0, 1}, 12288,
       "0080000000800000008000000080000000800000008000000004010000000100010820000100400001ff0440fe0001088000"},
      {"skewed", &anx, skew, 12288,
       "43941c00468e1c00ceeb0200b56a5a00fd1f1a0316711b00f5230900ceeb020063ffffff63ffffffffffffffff681680ff6c029c03ff"
       "18289c0080990540a809b039"},
      {"skewed, blocks of 16", &anx, skew, 16,
       "806c0a00001f1700802b030000604900806fb80280800e0000bc0c00802b030063ffffff63ffffffffffffffff041880ff04020203ff"
       "184018a80000020800000080ff0210066a1030008000000204ff18289d008000074000001020"},
      {"empty", &ans, {}, 12288, head64empty},
      {"one symbol", &ans, bytes(3, 0x41), 12288, head64empty + "41"},
      {"two symbols", &ans, {0, 1}, 12288,
       "0000008000000000000000800000000000040000010000000000000001000000010820000100400001ff0440fe0001088000"},
      {"five symbols", &ans, {3, 1, 4, 0, 2}, 12288,
       "6d58f08002000000fe27607f020000003123607f02000000f46591810c0000000400cd00044033c066d80cb019ff1940fb0000350398d4"
       "0c606600809a01"},
      {"skewed, blocks of 16", &ans, skew, 16,
       "80c7b5605c3800000068fefa9b020000806079775200000080451b96d301000063ffffff63ffffffffffffffff041880ff04020203ff"
       "184018a80000020800000080ff0210066a1030008000000204ff18289d008000074000001020"},
  };
  // Comparing with fixed bytes catches a format change made in encoder and decoder alike, which a
  // round trip would let through.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.c->name) + ": " + c.what);
    bytes s = compress(*c.c, c.in, c.bs);
    EXPECT_EQ(s, unhex(c.hex));
    int r;
    EXPECT_EQ(decompress(*c.c, s, (int)c.in.size(), c.bs, &r), c.in);
    EXPECT_EQ(r, (int)s.size());
  }
}

// Deterministic inputs.
uint32_t rnd(uint32_t *s) {
  *s = *s * 1664525u + 1013904223u;
  // The low bits of such a generator repeat quickly (the lowest just alternates), so the bottom
  // eight are dropped.
  return *s >> 8;
}

bytes text(size_t n) {
  static const char *para[] = {
      "The benchmark reads each file in chunks, cuts every chunk into blocks and compresses them. ",
      "A decoder is always told the uncompressed length; no stream records its own size. ",
      "Entropy coders turn skewed byte statistics into short codes, and rANS does so with one ",
      "multiplication per symbol. Interleaving eight states lets consecutive symbols overlap.\n",
      "Results are printed as sizes, a ratio and two speeds in MB/s, followed by the codec name. ",
  };
  bytes b;
  uint32_t s = 99;
  while (b.size() < n) {
    const char *p = para[rnd(&s) % 5];
    b.insert(b.end(), p, p + std::strlen(p));
  }
  b.resize(n);
  return b;
}

// The seed is a copy, so equal arguments give equal bytes on each call.
bytes randombytes(size_t n, uint32_t seed) {
  bytes b(n);
  for (auto &c : b) c = (unsigned char)rnd(&seed);
  return b;
}

// About 90% is 'e', 9% is spread over 'a' to 'g', and the last 1% (r from 990 to 999) gives the
// bytes 222 to 231.
bytes skewed(size_t n, uint32_t seed) {
  bytes b(n);
  for (auto &c : b) {
    uint32_t r = rnd(&seed) % 1000;
    c = r < 900 ? 'e' : r < 990 ? (unsigned char)('a' + r % 7) : (unsigned char)(r & 0xff);
  }
  return b;
}

struct input {
  const char *what;
  bytes in;
};

std::vector<input> inputs() {
  bytes two(3000);
  // Each fifth byte is 0xff and the rest 0xfe, the two values that need an escape when a block
  // holds nothing else.
  for (size_t i = 0; i < two.size(); i++) two[i] = (i * 7 % 5) ? 0xfe : 0xff;
  bytes runs;
  // Runs of 97 to 99 bytes do not line up with the block sizes, so small blocks mix single-symbol
  // ones with ones that straddle a change.
  for (int k = 0; k < 40; k++) runs.insert(runs.end(), 97 + k % 3, (unsigned char)(k * 37));
  // One 0 in 12288 bytes scales to 2048 / 12288, about 0.17, yet a symbol that occurs needs a
  // frequency of at least 1.
  bytes rare = bytes(12288, 1);
  rare[5000] = 0;  // a frequency-1 symbol after the repair
  bytes all(512);
  for (size_t i = 0; i < all.size(); i++) all[i] = (unsigned char)i;
  return {
      {"empty", {}},
      {"one byte", {0x7f}},
      {"single symbol", bytes(20000, 0)},
      {"two symbols", two},
      {"runs", runs},
      {"frequency 1", rare},
      {"every symbol", all},
      {"random", randombytes(30000, 1)},
      {"skewed", skewed(70001, 2)},
      {"text", text(50000)},
  };
}

TEST(AnxRoundTrip, BlockSizes) {
  // Size 1 makes every block single-symbol, while 1 << 20 exceeds the longest input (70001 bytes)
  // and gives one block.
  const int sizes[] = {1, 2, 7, 4096, 12288, 65536, 1 << 20};
  for (const codec &c : codecs)
    for (const input &in : inputs())
      for (int bs : sizes) {
        SCOPED_TRACE(std::string(c.name) + ": " + in.what + ", block " + std::to_string(bs));
        bytes s = compress(c, in.in, bs);
        int r;
        ASSERT_EQ(decompress(c, s, (int)in.in.size(), bs, &r), in.in);
        EXPECT_EQ(r, (int)s.size());
      }
}

TEST(AnxRoundTrip, WholeBlocksAndOneMore) {
  for (const codec &c : codecs)
    for (size_t n : {4096u * 3, 4096u * 3 + 1}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
      bytes in = text(n);
      bytes s = compress(c, in, 4096);
      ASSERT_EQ(decompress(c, s, (int)n, 4096), in);
    }
}

// Blocks longer than 16-bit counters allow: counting and scaling stay exact.
TEST(AnxRoundTrip, LongBlocks) {
  // Around 630000 of these bytes are 'e', far above 65535, and each block size below keeps them in
  // one block.
  bytes in = skewed(700000, 8);
  for (const codec &c : codecs)
    for (int bs : {700000, 1 << 20, 1 << 30}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(bs));
      bytes s = compress(c, in, bs);
      ASSERT_EQ(decompress(c, s, (int)in.size(), bs), in);
    }
}

TEST(AnxRoundTrip, TextShrinks) {
  for (const codec &c : codecs) {
    bytes in = text(100000);
    bytes s = compress(c, in, 12288);
    EXPECT_LT(s.size(), in.size() * 6 / 10) << c.name;
  }
}

// After the last block the decoder's states are back where the encoder started.
TEST(AnxRoundTrip, DecoderEndsAtTheStartState) {
  // Calls the block decoders directly to reach the state that decomp keeps to itself. The init
  // call reads the states and advances p; each block call then continues from the p returned by
  // the one before, so blocks must be decoded in order and with the encoder's size of 4096.
  bytes in = skewed(20000, 5);
  for (const codec &c : codecs) {
    SCOPED_TRACE(c.name);
    bytes s = compress(c, in, 4096);
    anxstate st;
    const unsigned char *p = s.data(), *end = s.data() + s.size();
    bool wide = c.word == 4;
    ASSERT_EQ(wide ? ans64dini(&st, &p, end) : ansdini(&st, &p, end), 0);
    bytes out(in.size());
    for (size_t pos = 0; pos < in.size(); pos += 4096) {
      int len = (int)std::min<size_t>(4096, in.size() - pos);
      p = wide ? ans64dec(&st, p, end, len, out.data() + pos) : ansdec(&st, p, end, len, out.data() + pos);
      // Stops here because a null p must not go into the next call.
      ASSERT_NE(p, nullptr);
    }
    EXPECT_EQ(out, in);
    // The wide codec has four 64-bit states, each starting at every second element of x; the other
    // has eight, one per element.
    for (int j = 0; j < (wide ? 4 : 8); j++) {
      uint64_t v = 0;
      if (wide)
        std::memcpy(&v, &st.x[2 * j], 8);
      else
        v = st.x[j];
      EXPECT_EQ(v, wide ? 0x80000000u : 0x8000u) << j;
    }
  }
}

// The stream does not record its block size, so a wrong one may give an error or other bytes; the
// test accepts either.
TEST(AnxRoundTrip, OtherBlockSizeDoesNotReproduce) {
  bytes in = text(20000);
  for (const codec &c : codecs) {
    bytes s = compress(c, in, 4096);
    EXPECT_NE(decompress(c, s, (int)in.size(), 12288), in) << c.name;
  }
}

// A block size below 1 cannot cut the input: the encoder fails, the decoder writes nothing.
TEST(AnxLimits, BlockSizeBelowOne) {
  bytes in = text(1000);
  for (const codec &c : codecs)
    for (int bs : {0, -1}) {
      segscope seg(bs);
      bytes out(8192, 0x33);
      // Calls comp directly, since compress() would divide by this block size.
      EXPECT_EQ(c.comp(in.data(), (int)in.size(), out.data(), out.data() + out.size()), 0) << c.name;
      EXPECT_EQ(out, bytes(8192, 0x33));
      bytes s = compress(c, in, 4096);
      seg_anx = bs;
      bytes dec(in.size(), 0x44);
      EXPECT_LT(c.decomp(s.data(), (int)s.size(), (int)in.size(), dec.data()), 0);
      EXPECT_EQ(dec, bytes(in.size(), 0x44));
    }
}

// Every capacity below the stream's size fails without writing past the end it was given.
TEST(AnxLimits, OutputRoom) {
  struct Case {
    const char *what;
    bytes in;
    int bs;
  };
  const Case cases[] = {
      {"empty", {}, 12288},
      {"single symbols", {0xfe, 0xfe, 1, 1, 0xff}, 2},
      {"text", text(3000), 1000},
      {"random", randombytes(2000, 9), 12288},
  };
  for (const codec &c : codecs)
    for (const Case &k : cases) {
      SCOPED_TRACE(std::string(c.name) + ": " + k.what);
      bytes want = compress(c, k.in, k.bs);
      segscope seg(k.bs);
      // Tries each capacity within 64 bytes of either end and every seventh between. A step of 7
      // is taken with at least 64 bytes left, so the loop cannot jump over cap == want.size(), the
      // one case that must succeed.
      for (size_t cap = 0; cap <= want.size(); cap += (cap < 64 || want.size() - cap < 64) ? 1 : 7) {
        const size_t guard = 64;
        unsigned char *buf = new unsigned char[cap + guard];
        std::memset(buf, 0x77, cap + guard);
        int n = c.comp(k.in.data(), (int)k.in.size(), buf, buf + cap);
        if (cap < want.size()) {
          EXPECT_EQ(n, 0) << cap;
        } else {
          ASSERT_EQ(n, (int)want.size());
          EXPECT_EQ(bytes(buf, buf + n), want);
        }
        // The guard belongs to the same allocation, so an overrun shows up here even without
        // sanitizers.
        EXPECT_EQ(bytes(buf + cap, buf + cap + guard), bytes(guard, 0x77)) << cap;
        delete[] buf;
      }
    }
}

// Damaged streams: every decoder stays inside its output (and its tables) whatever it reads.
TEST(AnxDamage, NeverWritesOutside) {
  struct Case {
    const char *what;
    bytes in;
    int bs;
  };
  const Case cases[] = {
      {"text", text(1500), 300},
      {"skewed", skewed(900, 3), 12288},
      {"every symbol", randombytes(600, 4), 256},
  };
  for (const codec &c : codecs)
    for (const Case &k : cases) {
      SCOPED_TRACE(std::string(c.name) + ": " + k.what);
      bytes s = compress(c, k.in, k.bs);
      uint32_t seed = 17;
      for (size_t pos = 0; pos < s.size(); pos++)
        for (unsigned char flip : {(unsigned char)0xff, (unsigned char)(1 << (pos % 8)), (unsigned char)rnd(&seed)}) {
          bytes d = s;
          // The random mask can be 0, which would leave the stream intact, so 1 replaces it.
          d[pos] ^= flip ? flip : 1;
          // The result is ignored because a changed byte may still decode to something; the
          // sanitizers judge the accesses.
          decompress(c, d, (int)k.in.size(), k.bs);
        }
      // Every byte of a stream is needed: a stream cut anywhere fails.
      for (size_t len = 0; len < s.size(); len++) {
        int r = 0;
        decompress(c, bytes(s.begin(), s.begin() + len), (int)k.in.size(), k.bs, &r);
        EXPECT_LT(r, 0) << "cut to " << len;
      }
    }
}

TEST(AnxDamage, DamagedHeadersStop) {
  struct Case {
    const char *what;
    int at;  // byte to overwrite, from the stream end when negative
    unsigned char v;
  };
  // Head of a two-symbol stream: 33 bytes, the head table (2 words), 0xff, the block header.
  const Case cases[] = {
      {"head table of zeros", 33, 0},
      {"table size grows past 256", 32, 0xff},
      {"frequencies no longer sum to 2048", 36, 0x21},
  };
  for (const codec &c : codecs)
    for (const Case &k : cases) {
      SCOPED_TRACE(std::string(c.name) + ": " + k.what);
      bytes in = {0, 1, 1, 0, 1};
      bytes s = compress(c, in, 12288);
      // Eight zero bytes clear both words of the head table, leaving a run of zero bits too long
      // for any frequency code.
      if (k.v == 0)
        std::memset(&s[k.at], 0, 8);
      else
        s[k.at] = k.v;
      int r = 0;
      bytes out = decompress(c, s, (int)in.size(), 12288, &r);
      EXPECT_LT(r, 0);
      // The header is rejected before any symbol is decoded, so the fill from decompress() must be
      // untouched.
      EXPECT_EQ(out, bytes(in.size(), 0xa5));
    }
}

}  // namespace
