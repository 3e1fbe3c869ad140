// VexaHF streams: golden bytes, round trips, the incremental reader and the
// encoder's output bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "mh.h"
#include "mhc.h"
#include "mhd.h"
#include "vexahf_fixtures.h"

using fixtures::bytes;

namespace {

// Encodes into a roomy region and returns the stream.
bytes encode(const bytes& in, unsigned bsize) {
  bytes out(in.size() * 16 + 4096);  // tiny blocks of random bytes cost ~10x
  unsigned char* end = mheenc(in.data(), (uint32_t)in.size(), bsize, out.data(), out.data() + out.size());
  EXPECT_NE(end, out.data());
  out.resize((size_t)(end - out.data()));
  return out;
}

// Decodes from an exact-size copy into an exact-size buffer, so ASan sees any overrun.
bool decode(const bytes& stream, unsigned bsize, bytes* out) {
  std::vector<unsigned char> in(stream);
  const unsigned char* r = mhdec(in.data(), (uint32_t)in.size(), bsize, out->data(), (int)out->size());
  if (!r) return false;
  EXPECT_EQ(r, in.data() + in.size());
  return true;
}

TEST(VexaHFStream, Golden) {
  struct Case {
    const char* what;
    bytes in;
    const char* hex;
  } cases[] = {
      {"empty", {}, "10000000 10000000 10000000 10000000"},
      // One value: 9 bits of stream 0 per block, 18 bytes in all.
      {"single symbol", fixtures::repeated(100, 0x41), "12000000 10000000 10000000 10000000 80a0"},
      {"two blocks of one value", fixtures::repeated(20, 0x41), "13000000 10000000 10000000 10000000 40 d0 a0"},
      // Under 16 bytes everything is in stream 0; the body runs backwards.
      {"short tail only", {0, 1, 0, 1, 0, 0}, "13000000 10000000 10000000 10000000 544440"},
      // A group of 16: lane s takes bytes s, s+4, s+8, s+12.
      {"one group",
       {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3},
       "17000000 13000000 12000000 11000000 ff aa 55 00d0cb40"},
      // Value 255 present: the 2-bit header, then a run of 254 zero lengths.
      {"full alphabet header", {255, 0}, "15000000 10000000 10000000 10000000 c0e0073c04"},
  };
  for (const auto& c : cases) {
    unsigned bsize = std::string(c.what) == "two blocks of one value" ? 10 : 11264;
    bytes s = encode(c.in, bsize);
    EXPECT_EQ(s, fixtures::fromhex(c.hex)) << c.what;
    bytes back(c.in.size());
    EXPECT_TRUE(decode(s, bsize, &back)) << c.what;
    EXPECT_EQ(back, c.in) << c.what;
  }
}

uint64_t fnv1a(const bytes& b) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : b) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Whole streams of generated inputs, pinned by length and hash (checked against
// a separate model of the format when they were taken).
void checkdigests() {
  struct Case {
    const char* what;
    bytes in;
    unsigned bsize;
    size_t size;
    uint64_t hash;
  } cases[] = {
      {"text", fixtures::text(5000, 1), 1000, 3068, 0x8cf97c4caf3c709cull},
      {"skewed", fixtures::skewed(5000, 2), 4096, 1281, 0x8d9bcd6d36b3631eull},
      {"random", fixtures::randombytes(3000, 3), 11264, 3088, 0x3164e08d70a48edfull},
      {"text, one block", fixtures::text(5000, 1), 0, 2919, 0x37eecb8ba3645bd5ull},
  };
  for (const auto& c : cases) {
    bytes s = encode(c.in, c.bsize);
    EXPECT_EQ(s.size(), c.size) << c.what;
    EXPECT_EQ(fnv1a(s), c.hash) << c.what;
  }
}

TEST(VexaHFStream, GoldenDigests) { checkdigests(); }

TEST(VexaHFStream, HeaderForms) {
  // Highest value 254 writes the 10-bit form with n - 1 = 254.
  bytes in = {254, 0, 254};
  bytes s = encode(in, 11264);
  unsigned char first = s[s.size() - 1], second = s[s.size() - 2];
  EXPECT_EQ(first >> 6, 1);                                  // bits 0, 1
  EXPECT_EQ(((first & 0x3f) << 2 | second >> 6), 254);       // n - 1
}

TEST(VexaHFStream, SingleSymbolSizes) {
  struct Case {
    size_t n;
    unsigned bsize;
    size_t size;
  } cases[] = {
      {18, 11264, 18}, {19, 11264, 18}, {11264, 11264, 18}, {11265, 11264, 19}, {100000, 4096, 16 + (25 * 9 + 7) / 8},
      {100000, 0, 18},
  };
  for (const auto& c : cases) {
    bytes s = encode(fixtures::repeated(c.n, 7), c.bsize);
    EXPECT_EQ(s.size(), c.size) << c.n;
    // Streams 1 to 3 stay empty.
    EXPECT_EQ(mhld32(s.data() + 4), 16u);
  }
}

struct Input {
  const char* what;
  bytes data;
};

std::vector<Input> inputs() {
  std::vector<Input> v;
  v.push_back({"empty", {}});
  v.push_back({"one byte", {0x5a}});
  v.push_back({"one zero", {0}});
  v.push_back({"15 bytes", fixtures::text(15, 1)});
  v.push_back({"16 bytes", fixtures::text(16, 2)});
  v.push_back({"17 bytes", fixtures::text(17, 3)});
  v.push_back({"single symbol", fixtures::repeated(40000, 0xff)});
  v.push_back({"random", fixtures::randombytes(50000, 4)});
  v.push_back({"skewed", fixtures::skewed(70000, 5)});
  v.push_back({"text", fixtures::text(100000, 6)});
  bytes two(33000, 'a');
  for (size_t i = 0; i < two.size(); i += 7) two[i] = 'b';
  v.push_back({"two symbols", two});
  bytes mixed = fixtures::text(30000, 7);
  bytes run(20000, 0);
  mixed.insert(mixed.begin() + 10000, run.begin(), run.end());
  v.push_back({"text with a run", mixed});
  return v;
}

TEST(VexaHFStream, RoundTrips) {
  const unsigned sizes[] = {0, 1, 15, 16, 17, 1000, 4096, 10240, 11264, 16384, 65535, 65536, 100000};
  for (const auto& in : inputs()) {
    for (unsigned bsize : sizes) {
      if (bsize == 1 && in.data.size() > 20000) continue;  // 9 bits a byte, nothing to learn
      bytes s = encode(in.data, bsize);
      bytes back(in.data.size(), 0xcc);
      ASSERT_TRUE(decode(s, bsize, &back)) << in.what << " bsize " << bsize;
      EXPECT_EQ(back, in.data) << in.what << " bsize " << bsize;
    }
  }
}

// The encoder's portable coding loop and its BMI2 build (where the processor has
// it) give the same streams.
TEST(VexaHFStream, PortableAndBmi2BuildsAgree) {
  const bool bmi2 = mhbmi2();
  const unsigned sizes[] = {15, 1000, 11264};
  for (const auto& in : inputs()) {
    for (unsigned bsize : sizes) {
      hfbmi2 = 0;
      bytes portable = encode(in.data, bsize);
      bytes back(in.data.size(), 0xcc);
      EXPECT_TRUE(decode(portable, bsize, &back)) << in.what << " bsize " << bsize;
      EXPECT_EQ(back, in.data) << in.what << " bsize " << bsize;
      bytes rev(in.data.size() * 16 + 4096), rev2(rev.size());
      size_t revlen = (size_t)(mheencr(in.data.data(), (uint32_t)in.data.size(), bsize, rev.data(),
                                       rev.data() + rev.size()) - rev.data());
      back.assign(in.data.size(), 0xcc);
      EXPECT_EQ(mhdeci(rev.data(), (uint32_t)revlen, bsize, back.data(), (int)back.size()), rev.data() + revlen);
      EXPECT_EQ(back, in.data) << in.what << " bsize " << bsize;
      hfbmi2 = bmi2;
      EXPECT_EQ(encode(in.data, bsize), portable) << in.what << " bsize " << bsize;
      size_t rev2len = (size_t)(mheencr(in.data.data(), (uint32_t)in.data.size(), bsize, rev2.data(),
                                        rev2.data() + rev2.size()) - rev2.data());
      EXPECT_TRUE(revlen == rev2len && std::equal(rev.begin(), rev.begin() + revlen, rev2.begin()))
          << in.what << " bsize " << bsize;
    }
  }
  hfbmi2 = 0;
  checkdigests();
  hfbmi2 = bmi2;
}

// The scalar BMI2 coding loop and the AVX2 one (where the processor has both)
// give the same streams, forward and reversed.
TEST(VexaHFStream, ScalarAndVectorBuildsAgree) {
  const bool bmi2 = mhbmi2(), avx2 = __builtin_cpu_supports("avx2");
  if (!bmi2) GTEST_SKIP() << "no BMI2";
  const unsigned sizes[] = {15, 16, 1000, 11264, 0};
  for (const auto& in : inputs()) {
    for (unsigned bsize : sizes) {
      bytes enc[2], rev[2];
      for (int v = 0; v < 2; v++) {
        hfavx2 = v ? avx2 : 0;
        enc[v] = encode(in.data, bsize);
        rev[v].resize(in.data.size() * 16 + 4096);
        rev[v].resize((size_t)(mheencr(in.data.data(), (uint32_t)in.data.size(), bsize, rev[v].data(),
                                       rev[v].data() + rev[v].size()) - rev[v].data()));
      }
      EXPECT_EQ(enc[0], enc[1]) << in.what << " bsize " << bsize;
      EXPECT_EQ(rev[0], rev[1]) << in.what << " bsize " << bsize;
    }
  }
  hfavx2 = 0;
  checkdigests();
  hfavx2 = avx2;
}

TEST(VexaHFStream, ShortInputsUseStreamZeroOnly) {
  for (size_t n = 1; n < 16; n++) {
    bytes s = encode(fixtures::text(n, n), 11264);
    for (unsigned k = 1; k < 4; k++) EXPECT_EQ(mhld32(s.data() + 4 * k), 16u) << n;
  }
}

TEST(VexaHFStream, CompressesText) {
  bytes in = fixtures::text(100000, 8);
  bytes s = encode(in, 11264);
  EXPECT_LT(s.size(), in.size() * 7 / 10);
}

// The reader the lzh decoder uses: block by block, state kept by the caller, the
// stream embedded at an offset of a larger buffer.
TEST(VexaHFStream, IncrementalReaderMatchesWholeDecode) {
  const unsigned sizes[] = {11264, 16384, 4096, 10240, 100};
  for (const auto& in : inputs()) {
    for (unsigned bsize : sizes) {
      bytes s = encode(in.data, bsize);
      bytes whole(in.data.size());
      ASSERT_TRUE(decode(s, bsize, &whole)) << in.what;
      bytes buf(37, 0xee);
      buf.insert(buf.end(), s.begin(), s.end());
      buf.insert(buf.end(), 29, 0xdd);  // whatever follows the stream in its container
      hfreader r;
      ASSERT_EQ(mhdini(&r, buf.data() + 37, buf.size() - 37), 0);
      bytes part(in.data.size());
      size_t done = 0;
      while (done < part.size()) {
        uint32_t n = (uint32_t)std::min<size_t>(bsize, part.size() - done);
        bytes block(n);  // an exact buffer per block
        ASSERT_EQ(mhdecb(&r, n, block.data()), 0) << in.what;
        std::memcpy(part.data() + done, block.data(), n);
        done += n;
      }
      EXPECT_EQ(part, whole) << in.what << " bsize " << bsize;
      EXPECT_EQ(part, in.data) << in.what << " bsize " << bsize;
      // Closing the reader points each stream at its last used byte; all bits came from the bodies.
      mhdexit(&r);
      for (unsigned k = 0; k < 4; k++) {
        EXPECT_EQ(r.win[k].used, 64u);
        EXPECT_GE(r.pos[k], r.start[k]);
      }
    }
  }
}

TEST(VexaHFStream, ExitPositionsAtBodyStarts) {
  bytes in = fixtures::text(5000, 9);
  bytes s = encode(in, 11264);
  hfreader r;
  ASSERT_EQ(mhdini(&r, s.data(), s.size()), 0);
  bytes out(in.size());
  ASSERT_EQ(mhdecb(&r, (uint32_t)in.size(), out.data()), 0);
  mhdexit(&r);
  // Every body is used up to its first byte.
  EXPECT_EQ(r.pos[3], s.data() + 16);
  for (unsigned k = 0; k < 3; k++) EXPECT_EQ(r.pos[k], s.data() + mhld32(s.data() + 4 * (k + 1)));
}

TEST(VexaHFStream, ZeroLengthDecodesNothing) {
  bytes junk = {1, 2, 3};
  unsigned char out = 0x77;
  EXPECT_EQ(mhdec(junk.data(), 3, 11264, &out, 0), junk.data() + 3);
  EXPECT_EQ(out, 0x77);
}

// The encoder never writes outside its region; with a region too small for the
// quarters it still writes the same stream, and it fails only when the stream cannot fit.
TEST(VexaHFStream, RegionBounds) {
  struct Case {
    const char* what;
    bytes in;
    unsigned bsize;
  } cases[] = {
      {"text", fixtures::text(60000, 10), 11264},
      {"single symbol blocks", fixtures::repeated(50000, 3), 16},  // all in stream 0
      {"random", fixtures::randombytes(20000, 11), 4096},
      {"skewed", fixtures::skewed(30000, 12), 0},
      {"tiny", {1, 2}, 11264},
      {"empty", {}, 11264},
  };
  for (const auto& c : cases) {
    bytes ref = encode(c.in, c.bsize);
    const size_t L = ref.size();
    const size_t guard = 64;
    for (size_t cap : {L - 1, L, L + 1, L + 7, L + 100, L * 2, L * 4, (size_t)15, (size_t)0}) {
      if (cap > L * 8) continue;
      bytes buf(cap + 2 * guard, 0xa5);
      unsigned char* out = buf.data() + guard;
      unsigned char* end = mheenc(c.in.data(), (uint32_t)c.in.size(), c.bsize, out, out + cap);
      for (size_t i = 0; i < guard; i++) {
        ASSERT_EQ(buf[i], 0xa5) << c.what << " cap " << cap;
        ASSERT_EQ(buf[guard + cap + i], 0xa5) << c.what << " cap " << cap;
      }
      if (cap < L) {
        EXPECT_EQ(end, out) << c.what << " cap " << cap;
      } else {
        ASSERT_EQ((size_t)(end - out), L) << c.what << " cap " << cap;
        EXPECT_EQ(bytes(out, end), ref) << c.what << " cap " << cap;
      }
    }
  }
}

// The lzh literal area: the region ends exactly where the input begins.
TEST(VexaHFStream, RegionEndingAtInput) {
  bytes lit = fixtures::text(20000, 13);
  bytes ref = encode(lit, 10240);
  bytes buf(30000 + lit.size());
  std::memcpy(buf.data() + 30000, lit.data(), lit.size());
  unsigned char* end = mheenc(buf.data() + 30000, (uint32_t)lit.size(), 10240, buf.data(), buf.data() + 30000);
  ASSERT_EQ((size_t)(end - buf.data()), ref.size());
  EXPECT_EQ(bytes(buf.data(), end), ref);
  EXPECT_EQ(bytes(buf.begin() + 30000, buf.end()), lit);
}

}  // namespace

namespace {

// The reverse-order twin: its bodies are those of the forward stream of the
// reversed input, behind a 12-byte head without the total.
TEST(VexaHFReverse, MatchesForwardCodingOfReversedInput) {
  const unsigned sizes[] = {0, 16, 1000, 11264, 16384};
  for (const auto& in : inputs()) {
    for (unsigned bsize : sizes) {
      bytes rin(in.data.rbegin(), in.data.rend());
      bytes fwd = encode(rin, bsize);
      bytes rev(in.data.size() * 16 + 4096);
      unsigned char* e = mheencr(in.data.data(), (uint32_t)in.data.size(), bsize, rev.data(), rev.data() + rev.size());
      ASSERT_NE(e, rev.data());
      rev.resize((size_t)(e - rev.data()));
      ASSERT_EQ(rev.size() + 4, fwd.size()) << in.what;
      for (unsigned k = 1; k < 4; k++) EXPECT_EQ(mhld32(rev.data() + 4 * (k - 1)) + 4, mhld32(fwd.data() + 4 * k));
      EXPECT_TRUE(std::equal(rev.begin() + 12, rev.end(), fwd.begin() + 16)) << in.what;

      bytes src(rev);
      bytes back(in.data.size(), 0xcc);
      ASSERT_EQ(mhdeci(src.data(), (uint32_t)src.size(), bsize, back.data(), (int)back.size()), src.data() + src.size());
      EXPECT_EQ(back, in.data) << in.what << " bsize " << bsize;
    }
  }
}

TEST(VexaHFReverse, RegionBoundsAndDamage) {
  bytes in = fixtures::text(30000, 51);
  bytes ref(100000);
  ref.resize((size_t)(mheencr(in.data(), 30000, 4096, ref.data(), ref.data() + ref.size()) - ref.data()));
  const size_t L = ref.size(), guard = 32;
  for (size_t cap : {L - 1, L, L + 3, L * 2}) {
    bytes buf(cap + 2 * guard, 0xa5);
    unsigned char* out = buf.data() + guard;
    unsigned char* e = mheencr(in.data(), 30000, 4096, out, out + cap);
    for (size_t i = 0; i < guard; i++) ASSERT_TRUE(buf[i] == 0xa5 && buf[guard + cap + i] == 0xa5) << cap;
    if (cap < L)
      EXPECT_EQ(e, out);
    else
      EXPECT_EQ(bytes(out, e), ref);
  }
  uint64_t seed = 3;
  for (int round = 0; round < 200; round++) {
    bytes s = ref;
    s[fixtures::next(&seed) % s.size()] ^= (unsigned char)(1u << (fixtures::next(&seed) % 8));
    uint32_t inlen = round % 3 ? (uint32_t)s.size() : 12 + fixtures::next(&seed) % (uint32_t)(s.size() - 12);
    bytes src(s.begin(), s.begin() + inlen);
    bytes out(in.size());
    mhdeci(src.data(), inlen, 4096, out.data(), (int)out.size());
  }
}

}  // namespace
