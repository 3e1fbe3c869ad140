// VexaRC o0/o1, VexaAC byte and the rowless range-coder variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "vexaac.h"
#include "vexaacc.h"
#include "vexaacd.h"
#include "vexahf_fixtures.h"

using fixtures::bytes;

namespace {

struct Coder {
  const char* name;
  int (*enc)(const unsigned char*, int, unsigned char*);
  int (*benc)(const unsigned char*, int, unsigned char*, unsigned char*);  // bounded form
  int (*dec)(const unsigned char*, int, unsigned char*, int);
  int readfactor;  // bound on input read per decoded byte on a damaged stream
  bool random_ok;  // id 116 ends the process when its output passes its input
};

const Coder coders[] = {
    {"VexaRC o0", vexaacbenc, vexaacbenc_, vexaacbdec, 10, true},
    {"VexaRC o1", vexaaclenc, vexaaclenc_, vexaacldec, 10, true},
    {"VexaAC byte", vexaacaenc, vexaacaenc_, vexaacadec, 3, true},
    {"id 111", vexaacenc, vexaacenc_, vexaacdec, 3, true},
    {"id 116", vexaacgenc, vexaacgenc_, vexaacgdec, 20, false},
};

bytes encode(const Coder& c, const bytes& in) {
  bytes out(in.size() * 2 + 64);
  int n = c.enc(in.data(), (int)in.size(), out.data());
  EXPECT_GT(n, 0);
  EXPECT_EQ(n % 4, 0);
  out.resize((size_t)n);
  return out;
}

// Decodes with exactly one given word after the stream, in exact-size buffers.
bytes decode(const Coder& c, const bytes& stream, size_t n, uint32_t after, int* read = nullptr) {
  bytes in(stream);
  unsigned char w[4];
  std::memcpy(w, &after, 4);
  in.insert(in.end(), w, w + 4);
  bytes out(n, 0xcc);
  int r = c.dec(in.data(), (int)in.size(), out.data(), (int)n);
  if (read) *read = r;
  return out;
}

// The first len bytes of a stream in a heap block of exactly that size, so that
// AddressSanitizer sees a read past them (a vector may have no block when empty).
struct Exact {
  std::unique_ptr<unsigned char[]> p;
  int len;
  Exact(const bytes& b, size_t n) : p(new unsigned char[n]), len((int)n) {
    if (n) std::memcpy(p.get(), b.data(), n);
  }
};

// Decodes a stream that is exactly its length: no word follows it.
bytes decodeexact(const Coder& c, const bytes& stream, size_t n, int* read) {
  Exact in(stream, stream.size());
  bytes out(n, 0xcc);
  *read = c.dec(in.p.get(), in.len, out.data(), (int)n);
  return out;
}

TEST(VexaRC, EmptyInputIsOneWord) {
  const Coder* four[] = {&coders[0], &coders[1], &coders[2], &coders[3]};
  for (const Coder* c : four) EXPECT_EQ(encode(*c, {}), fixtures::fromhex("01000000")) << c->name;
  // Id 116 still codes its two closing bytes.
  EXPECT_EQ(encode(coders[4], {}), fixtures::fromhex("b2f96502"));
}

TEST(VexaRC, GoldenStreams) {
  struct Case {
    int coder;
    const char* in;
    const char* hex;
  } cases[] = {
      {0, "A", "f99b4345"},
      {0, "abracadabra", "2c3598666ad83f4e5cf1cb6f"},
      {1, "A", "f99b4345"},  // o0's two closing zero bytes leave low alone
      {1, "abracadabra", "eab096663954f565f0a1264d"},
      {2, "A", "00000041"},
      {2, "abracadabra", "05e9626101e4e8435a94b571"},
      {3, "A", "00000041"},
      {3, "abracadabra", "61726261c8fe6063a848198a"},
      {4, "A", "e8037d028195c3d2"},
  };
  for (const auto& c : cases) {
    bytes in(c.in, c.in + std::strlen(c.in));
    EXPECT_EQ(encode(coders[c.coder], in), fixtures::fromhex(c.hex)) << coders[c.coder].name << " " << c.in;
  }
}

uint64_t fnv1a(const bytes& b) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : b) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Whole streams of generated inputs by length and hash (checked against a
// separate model of the coders when they were taken).
TEST(VexaRC, GoldenDigests) {
  const bytes text = fixtures::text(5000, 1), random = fixtures::randombytes(3000, 3);
  struct Case {
    int coder;
    const bytes* in;
    size_t size;
    uint64_t hash;
  } cases[] = {
      {0, &text, 2988, 0x8b561206a6c80da2ull},   {1, &text, 3244, 0xfc895c49c97672a3ull},
      {2, &text, 2976, 0x2519e7c3b9b20e1full},   {3, &text, 3796, 0x24947c3e2f30ac25ull},
      {0, &random, 3032, 0x80ee87a8d625fb02ull}, {1, &random, 3008, 0xe81cc5d2462aa24dull},
      {2, &random, 3080, 0x763fab7518dea332ull}, {3, &random, 3004, 0xfb05363852a49e1aull},
      {4, &text, 3436, 0x80b9a6635ebfb0d8ull},
  };
  for (const auto& c : cases) {
    bytes s = encode(coders[c.coder], *c.in);
    EXPECT_EQ(s.size(), c.size) << coders[c.coder].name;
    EXPECT_EQ(fnv1a(s), c.hash) << coders[c.coder].name;
  }
}

std::vector<std::pair<const char*, bytes>> inputs() {
  std::vector<std::pair<const char*, bytes>> v;
  v.push_back({"empty", {}});
  v.push_back({"one byte", {0x41}});
  v.push_back({"byte 0", {0}});
  v.push_back({"byte 255", {255}});
  v.push_back({"run", fixtures::repeated(30000, 'x')});
  v.push_back({"skewed", fixtures::skewed(40000, 21)});
  v.push_back({"text", fixtures::text(60000, 22)});
  v.push_back({"random", fixtures::randombytes(30000, 23)});
  bytes all(256 * 8);
  for (size_t i = 0; i < all.size(); i++) all[i] = (unsigned char)(i * 37);
  v.push_back({"every value", all});
  return v;
}

TEST(VexaRC, RoundTrips) {
  for (const auto& c : coders) {
    for (const auto& in : inputs()) {
      if (!c.random_ok && (std::string(in.first) == "random" || std::string(in.first) == "every value")) continue;
      bytes s = encode(c, in.second);
      int read = 0;
      EXPECT_EQ(decode(c, s, in.second.size(), 0x12345678, &read), in.second) << c.name << " " << in.first;
      // At most one word past the stream.
      EXPECT_LE((size_t)read, s.size() + 4) << c.name << " " << in.first;
      // Alone, with the word past it taken as 0.
      EXPECT_EQ(decodeexact(c, s, in.second.size(), &read), in.second) << c.name << " " << in.first;
      EXPECT_GE(read, 0) << c.name << " " << in.first;
      EXPECT_LE((size_t)read, s.size()) << c.name << " " << in.first;
    }
  }
}

TEST(VexaRC, Compression) {
  struct Case {
    const char* what;
    bytes in;
    double most;  // largest acceptable output / input
  } cases[] = {
      {"run", fixtures::repeated(100000, 'x'), 0.03},  // id 111 caps a probability near 63/64
      {"text", fixtures::text(100000, 24), 0.7},
      {"random", fixtures::randombytes(100000, 25), 1.05},
  };
  for (const auto& c : coders) {
    for (const auto& k : cases) {
      if (!c.random_ok && std::string(k.what) == "random") continue;
      bytes s = encode(c, k.in);
      EXPECT_LE((double)s.size(), k.most * (double)k.in.size()) << c.name << " " << k.what;
    }
  }
}

// Mostly zeros: input that id 116 codes well below its length, even when short.
bytes sparse(size_t n, uint64_t seed) {
  bytes b(n, 0);
  if (n >= 64)
    for (auto& c : b)
      if (fixtures::next(&seed) % 32 == 0) c = (unsigned char)fixtures::next(&seed);
  return b;
}

// Whatever word follows the stream, the decoder's result is the same.
TEST(VexaRC, ResultIndependentOfFollowingWord) {
  const uint32_t after[] = {0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  uint64_t seed = 77;
  for (const auto& c : coders) {
    for (int round = 0; round < 600; round++) {
      size_t n = fixtures::next(&seed) % 300;
      bytes in = !c.random_ok   ? sparse(n, seed)
                 : round % 3 == 0 ? fixtures::text(n, seed)
                 : round % 3 == 1 ? fixtures::skewed(n, seed)
                                  : fixtures::randombytes(n, seed);
      bytes s = encode(c, in);
      for (uint32_t w : after) ASSERT_EQ(decode(c, s, n, w), in) << c.name << " round " << round << " after " << w;
    }
  }
}

// The flush at the edges of the final interval: one word when it pins the code
// value for any following word, else a second word that places it inside.
TEST(VexaRC, FlushPinsFinalInterval) {
  struct Case {
    uint64_t low, range;
    unsigned words;  // final words, after any renormalisation word
  } cases[] = {
      {0, ~0ull, 1},
      {0x123456789abcdef0ull, (1ull << 33) + 1, 1},  // range above 2^33
      {0x0000000100000000ull, 1ull << 33, 1},        // low word 0: the top word suffices
      {0x00000001ffffffffull, (1ull << 32) + 5, 1},
      {0x0000000100000001ull, (1ull << 32) + 5, 2},  // the top word alone could fall below low
      {0x0000000140000000ull, (1ull << 32) + 1, 2},
      {0x00000001c0000000ull, 1ull << 33, 1},
      {0xffffffffffffffffull, (1ull << 32) + 7, 1},  // carry into the written words
      {0xffffffff00000000ull, 1ull << 40, 1},
      {0x0000000080000000ull, 0xffffffffull, 1},     // renormalised first
      {0x123456789abcdef0ull, 1, 1},
  };
  const uint32_t prev = 0x0000ffff;  // a written word to take a carry
  for (const auto& c : cases) {
    unsigned char out[64] = {};
    acenc e;
    acinit(&e, out);
    acput(&e, prev);
    e.low = c.low;
    e.range = c.range;
    unsigned renorm = c.range <= 0xffffffffull;
    unsigned total = (unsigned)acflush(&e) / 4;
    ASSERT_EQ(total, 1 + renorm + c.words) << std::hex << c.low;
    // The interval and the code value in one coordinate system: the words from prev on.
    unsigned sh = 32 * renorm;
    unsigned __int128 lo = ((((unsigned __int128)prev) << 64) + c.low) << sh;
    unsigned __int128 hi = lo + ((unsigned __int128)c.range << sh);
    for (uint32_t g : {0u, 0x7fffffffu, 0x80000000u, 0xffffffffu}) {
      unsigned __int128 v = 0;
      for (unsigned i = 0; i < 3 + renorm; i++) v = v << 32 | (i < total ? acld32(out + 4 * i) : g);
      EXPECT_TRUE(v >= lo && v < hi) << std::hex << c.low << " after " << g;
    }
  }
}

TEST(VexaRC, DamagedStreamsStayInBounds) {
  uint64_t seed = 99;
  for (const auto& c : coders) {
    for (int round = 0; round < 60; round++) {
      size_t n = 1 + fixtures::next(&seed) % 3000;
      bytes in = c.random_ok ? fixtures::text(n, seed) : sparse(n, seed);
      bytes s = encode(c, in);
      // Room for the most any stream of n bytes can make the decoder read.
      size_t room = 8 + (size_t)c.readfactor * n;
      bytes dmg(room);
      switch (round % 4) {
        case 0:  // flipped bits in a sound stream, random bytes after it
          dmg = fixtures::randombytes(room, seed);
          std::memcpy(dmg.data(), s.data(), std::min(s.size(), room));
          for (int f = 0; f < 3; f++) dmg[fixtures::next(&seed) % s.size()] ^= (unsigned char)(1 << (f + 2));
          break;
        case 1:
          dmg = fixtures::randombytes(room, seed);
          break;
        case 2:
          std::fill(dmg.begin(), dmg.end(), 0xff);
          break;
        case 3:
          std::fill(dmg.begin(), dmg.end(), 0x00);
          break;
      }
      bytes out(n);
      int read = c.dec(dmg.data(), (int)room, out.data(), (int)n);
      EXPECT_LE(read, (int)room) << c.name << " round " << round;
    }
  }
}

// Cut and flipped streams, each at the very end of its heap block: the decoder
// never reads past the stream, and stops with -1 once it needs two words beyond
// its end (a sound stream needs at most one).
TEST(VexaRC, CutAndFlippedStreamsStayInTheStream) {
  struct Case {
    const char* what;
    bytes in;
  } cases[] = {
      {"one byte", {0x41}},
      {"text", fixtures::text(700, 51)},
      {"skewed", fixtures::skewed(500, 52)},
      {"run", fixtures::repeated(400, 'z')},
      {"random", fixtures::randombytes(300, 53)},
  };
  uint64_t seed = 17;
  for (const auto& c : coders) {
    for (const auto& k : cases) {
      if (!c.random_ok && std::string(k.what) == "random") continue;
      const size_t n = k.in.size();
      const bytes s = encode(c, k.in);
      int whole = 0;
      ASSERT_EQ(decodeexact(c, s, n, &whole), k.in) << c.name << " " << k.what;
      ASSERT_GE(whole, 4) << c.name << " " << k.what;
      for (size_t cut = 0; cut < s.size(); cut++) {
        Exact in(s, cut);
        bytes out(n);
        int r = c.dec(in.p.get(), in.len, out.data(), (int)n);
        EXPECT_LE(r, (int)cut) << c.name << " " << k.what << " cut " << cut;
        if (cut / 4 + 2 <= (size_t)whole / 4) EXPECT_EQ(r, -1) << c.name << " " << k.what << " cut " << cut;
      }
      for (int round = 0; round < 200; round++) {
        bytes d = s;
        for (int f = 0; f <= round % 3; f++) d[fixtures::next(&seed) % d.size()] ^= (unsigned char)(1u << (round % 8));
        Exact in(d, d.size());
        bytes out(n);
        int r = c.dec(in.p.get(), in.len, out.data(), (int)n);
        EXPECT_LE(r, in.len) << c.name << " " << k.what << " round " << round;
      }
    }
  }
}

// A region that holds the stream and the word its decoder reads past it gives the
// same bytes; a smaller one gives 0 and leaves every byte from its end on untouched.
TEST(VexaRC, BoundedFormsStayInTheirRegion) {
  struct Case {
    const char* what;
    bytes in;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"sparse", sparse(3000, 41)},
      {"text", fixtures::text(20000, 42)},
      {"run", fixtures::repeated(5000, 'x')},
  };
  const unsigned char guard = 0xe7;
  for (const auto& c : coders) {
    for (const auto& k : cases) {
      bytes s = encode(c, k.in);
      const size_t n = s.size();  // at least 4
      for (size_t room : {n + 5, n + 4, n + 3, n, n - 1, n - 4, (size_t)7, (size_t)4, (size_t)3, (size_t)0}) {
        bytes out(n + 64, guard);
        int r = c.benc(k.in.data(), (int)k.in.size(), out.data(), out.data() + room);
        if (room >= n + 4) {
          EXPECT_EQ(r, (int)n) << c.name << " " << k.what << " room " << room;
          EXPECT_TRUE(std::equal(s.begin(), s.end(), out.begin())) << c.name << " " << k.what;
        } else {
          EXPECT_EQ(r, 0) << c.name << " " << k.what << " room " << room;
        }
        size_t from = room < n ? room : n;
        EXPECT_EQ(bytes(out.begin() + (long)from, out.end()), bytes(out.size() - from, guard))
            << c.name << " " << k.what << " room " << room;
      }
    }
  }
}

// Random bytes code to about their own length: in half of it every bounded form
// stops at the region's end, id 116 too, before its overflow stop would end the process.
TEST(VexaRC, BoundedFormsOnIncompressibleData) {
  bytes in = fixtures::randombytes(4000, 43);
  const unsigned char guard = 0x3c;
  for (const auto& c : coders) {
    size_t room = in.size() / 2;
    bytes out(room + 256, guard);
    EXPECT_EQ(c.benc(in.data(), (int)in.size(), out.data(), out.data() + room), 0) << c.name;
    EXPECT_EQ(bytes(out.begin() + (long)room, out.end()), bytes(256, guard)) << c.name;
  }
}

TEST(VexaRC, Stubs) {
  unsigned char in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  const unsigned char untouched[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(vexaacdenc(in, 8, out), 31);
  EXPECT_EQ(vexaacddec(in, out, 8), 31);
  vexaacvenc(in, 8, out);
  vexaacvdec(in, out, 8);
  EXPECT_EQ(vexaacxenc(in, 8, out), 0);
  EXPECT_EQ(vexaacxdec(in, out, 8), 0);
  vexaacini();
  EXPECT_EQ(vexaanenc(in, 8, out), 0);
  EXPECT_EQ(vexaandec(in, out, 8), 0);
  EXPECT_EQ(std::memcmp(out, untouched, 8), 0);
}

TEST(VexaRCDeathTest, BinarisedCoderStopsOnOverflow) {
  bytes in = fixtures::randombytes(5000, 31);
  bytes out(in.size() * 3);
  EXPECT_EXIT(vexaacgenc(in.data(), (int)in.size(), out.data()), ::testing::ExitedWithCode(255),
              "^entropy/vexaacc.cpp:vexaacgenc:36:overflow$");
}

TEST(VexaRC, ByteModelHalvesAfter336Bytes) {
  acbyte m;
  acbinit(&m);
  for (int i = 0; i < 335; i++) acbupdate(&m, 'e');
  EXPECT_EQ(m.total, 32768u + 335u * 96u);
  acbupdate(&m, 'e');
  uint32_t sum = 0;
  for (unsigned s = 0; s < 256; s++) sum += m.cnt[s];
  EXPECT_EQ(m.total, sum);
  EXPECT_EQ(m.cnt[0], 64);
  EXPECT_EQ(m.cnt['e'], (128 + 336 * 96 + 1) / 2);
  for (unsigned g = 0; g < 16; g++) {
    uint32_t gs = 0;
    for (unsigned v = 16 * g; v < 16 * g + 16; v++) gs += m.cnt[v];
    EXPECT_EQ(m.grp[g], gs);
  }
}

TEST(VexaRC, AdaptiveModelRebuildSchedule) {
  acadapt m;
  acainit(&m);
  EXPECT_EQ(m.cf[1], 64);
  EXPECT_EQ(m.cf[256], 16384);
  std::vector<int> rebuilds;
  for (int i = 1; i <= 8000; i++)
    if (acaupdate(&m, (unsigned)(i % 7))) rebuilds.push_back(i);
  // Intervals 16, 32, 64, ..., then 2048 until the first halving (d above 16383).
  ASSERT_GE(rebuilds.size(), 8u);
  const int want[] = {16, 48, 112, 240, 496, 1008, 2032, 4080};
  for (int k = 0; k < 8; k++) EXPECT_EQ(rebuilds[(size_t)k], want[k]);
  EXPECT_LE(m.cf[256], 16384);
  for (unsigned k = 0; k < 256; k++) EXPECT_LT(m.cf[k], m.cf[k + 1]) << k;
}

}  // namespace
