// VexaHF decoders on damaged streams: they stop, and stay inside their buffers
// (run under AddressSanitizer, every buffer here is exact-size).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mh.h"
#include "mhc.h"
#include "mhd.h"
#include "vexahf_fixtures.h"

using fixtures::bytes;

namespace {

// A stream whose stream 0 carries the given bits (spaces ignored) and whose
// other streams are empty.
bytes stream0(const std::string& bits) {
  bytes body;
  int nb = 0;
  for (char c : bits) {
    if (c == ' ') continue;
    if (nb % 8 == 0) body.push_back(0);
    if (c == '1') body.back() |= (unsigned char)(0x80 >> (nb % 8));
    nb++;
  }
  bytes s(16 + body.size());
  mhst32(s.data(), (uint32_t)s.size());
  for (unsigned k = 1; k < 4; k++) mhst32(s.data() + 4 * k, 16);
  for (size_t i = 0; i < body.size(); i++) s[16 + i] = body[body.size() - 1 - i];  // bodies run backwards
  return s;
}

bool decodes(const bytes& stream, uint32_t inlen, unsigned bsize, size_t n) {
  bytes in(stream.begin(), stream.begin() + inlen);
  bytes out(n);
  return mhdec(in.data(), inlen, bsize, out.data(), (int)n) != nullptr;
}

TEST(VexaHFDamage, RejectsMalformedBlocks) {
  struct Case {
    const char* what;
    std::string bits;
    size_t n;
    bool ok;
  } cases[] = {
      {"sound control", "01 00000001 0001 0001 010100", 6, true},
      {"repeat with no previous length", "00 1111 1", 6, false},
      {"repeat past the list", "01 00000001 0001 1111 1", 6, false},
      {"repeat right after the first length", "01 00000010 0010 1111 1 0001 0010 0000", 1, false},
      {"length 13", "01 00000001 1101 0001", 6, false},
      {"length 14", "01 00000001 0001 1110", 6, false},
      {"over-full code", "01 00000010 0001 0001 0001", 6, false},
      {"incomplete code", "01 00000001 0001 0010", 6, false},
      {"gamma too long", "01 00000001 0001 1111 00000000 1", 6, false},
      {"bits beyond the body", "01 00000001 0001 0001", 2000, false},
  };
  for (const auto& c : cases) {
    bytes s = stream0(c.bits);
    EXPECT_EQ(decodes(s, (uint32_t)s.size(), 11264, c.n), c.ok) << c.what;
  }
}

TEST(VexaHFDamage, RepeatAfterFirstLengthExtendsIt) {
  // m = 3: length 2, repeat gamma(1) -> two more 2s? That is 3 entries of 2 (incomplete),
  // so use m = 4: 2, 15 gamma(2) = three more 2s: a complete code of four 2-bit symbols.
  bytes s = stream0("01 00000011 0010 1111 010 11 10 01 00");
  bytes out(4);
  ASSERT_NE(mhdec(s.data(), (uint32_t)s.size(), 11264, out.data(), 4), nullptr);
  EXPECT_EQ(out, (bytes{3, 2, 1, 0}));
}

TEST(VexaHFDamage, RejectsBadHeads) {
  bytes good;
  {
    bytes in = fixtures::text(3000, 41);
    good.resize(8000);
    unsigned char* e = mheenc(in.data(), 3000, 11264, good.data(), good.data() + good.size());
    good.resize((size_t)(e - good.data()));
  }
  struct Case {
    const char* what;
    int word;
    int64_t delta;  // added to that head word
    uint32_t cut;   // bytes removed from inlen
  } cases[] = {
      {"body 3 inside the head", 3, -(int64_t)mhld32(good.data() + 12) + 15, 0},
      {"bodies out of order", 2, -(int64_t)(mhld32(good.data() + 8) - mhld32(good.data() + 12)) - 1, 0},
      {"stream longer than its input", 0, 1, 0},
      {"input shorter than the stream", 0, 0, 1},
      {"total length huge", 0, 0x7fffffff, 0},
  };
  for (const auto& c : cases) {
    bytes s = good;
    mhst32(s.data() + 4 * c.word, (uint32_t)(mhld32(s.data() + 4 * c.word) + c.delta));
    EXPECT_FALSE(decodes(s, (uint32_t)s.size() - c.cut, 11264, 3000)) << c.what;
  }
  bytes tiny(15, 0);
  bytes out(10);
  EXPECT_EQ(mhdec(tiny.data(), 15, 11264, out.data(), 10), nullptr);

  // A reader opened on a bad head decodes nothing.
  bytes s = good;
  mhst32(s.data() + 12, 3);
  hfreader r;
  EXPECT_EQ(mhdini(&r, s.data(), s.size()), -1);
  bytes block(100, 0x5a);
  EXPECT_EQ(mhdecb(&r, 100, block.data()), -1);
  EXPECT_EQ(block, bytes(100, 0x5a));
}

// Random damage of sound streams: decoding may fail or give wrong bytes, but never
// leaves its buffers.
TEST(VexaHFDamage, RandomDamageStaysInBounds) {
  struct Case {
    const char* what;
    bytes in;
    unsigned bsize;
  } cases[] = {
      {"text", fixtures::text(20000, 42), 11264},
      {"text small blocks", fixtures::text(5000, 43), 1000},
      {"skewed", fixtures::skewed(9000, 44), 4096},
      {"random", fixtures::randombytes(3000, 45), 16384},
      {"short", fixtures::text(40, 46), 11264},
  };
  uint64_t seed = 5;
  for (const auto& c : cases) {
    bytes good(c.in.size() * 2 + 4096);
    unsigned char* e = mheenc(c.in.data(), (uint32_t)c.in.size(), c.bsize, good.data(), good.data() + good.size());
    good.resize((size_t)(e - good.data()));
    int failed = 0;
    for (int round = 0; round < 300; round++) {
      bytes s = good;
      uint32_t inlen = (uint32_t)s.size();
      switch (round % 5) {
        case 0:
        case 1:  // bit flips in the bodies
          for (int f = 0; f <= round % 4; f++) {
            size_t at = 16 + fixtures::next(&seed) % (s.size() - 16);
            s[at] ^= (unsigned char)(1u << (fixtures::next(&seed) % 8));
          }
          break;
        case 2:  // a random byte anywhere, head included
          s[fixtures::next(&seed) % s.size()] = (unsigned char)fixtures::next(&seed);
          break;
        case 3:  // a shorter stream that claims to be whole
          inlen = 16 + fixtures::next(&seed) % (inlen - 16);
          mhst32(s.data(), inlen);
          for (unsigned k = 1; k < 4; k++)
            if (mhld32(s.data() + 4 * k) > inlen) mhst32(s.data() + 4 * k, inlen);
          break;
        case 4:  // random bodies behind a sound head
          for (size_t i = 16; i < s.size(); i++) s[i] = (unsigned char)fixtures::next(&seed);
          break;
      }
      bytes in(s.begin(), s.begin() + inlen);
      bytes out(c.in.size());
      if (!mhdec(in.data(), inlen, c.bsize, out.data(), (int)out.size())) failed++;
      // The reader, one exact-size block at a time.
      hfreader r;
      if (mhdini(&r, in.data(), inlen) == 0) {
        for (size_t done = 0; done < c.in.size();) {
          uint32_t n = (uint32_t)std::min<size_t>(c.bsize, c.in.size() - done);
          bytes block(n);
          if (mhdecb(&r, n, block.data())) break;
          done += n;
        }
      }
    }
    EXPECT_GT(failed, 0) << c.what;  // damage is noticed at least sometimes
  }
}

// Every cut of a few streams, each at the very end of its heap block. Told the
// cut length, the decoder and the reader refuse the stream; with the head
// rewritten to claim the cut, they fail or give some bytes, inside their buffers.
TEST(VexaHFDamage, EveryCutStaysInsideTheStream) {
  struct Case {
    const char* what;
    bytes in;
    unsigned bsize;
  } cases[] = {
      {"text", fixtures::text(1500, 61), 512},
      {"skewed", fixtures::skewed(700, 62), 11264},
      {"one value", fixtures::repeated(300, 'q'), 100},
      {"short", fixtures::text(13, 63), 11264},
  };
  for (const auto& c : cases) {
    bytes good(c.in.size() * 2 + 4096);
    unsigned char* e = mheenc(c.in.data(), (uint32_t)c.in.size(), c.bsize, good.data(), good.data() + good.size());
    good.resize((size_t)(e - good.data()));
    const size_t n = c.in.size();
    int claimed_ok = 0;
    for (uint32_t cut = 0; cut < good.size(); cut++) {
      std::unique_ptr<unsigned char[]> in(new unsigned char[cut]);
      std::memcpy(in.get(), good.data(), cut);
      bytes out(n);
      EXPECT_EQ(mhdec(in.get(), cut, c.bsize, out.data(), (int)n), nullptr) << c.what << " cut " << cut;
      hfreader r;
      EXPECT_EQ(mhdini(&r, in.get(), cut), -1) << c.what << " cut " << cut;
      EXPECT_EQ(mhdecb(&r, (uint32_t)std::min<size_t>(n, c.bsize), out.data()), -1) << c.what << " cut " << cut;
      if (cut < 16) continue;
      mhst32(in.get(), cut);
      for (unsigned k = 1; k < 4; k++)
        if (mhld32(in.get() + 4 * k) > cut) mhst32(in.get() + 4 * k, cut);
      claimed_ok += mhdec(in.get(), cut, c.bsize, out.data(), (int)n) != nullptr;
      if (mhdini(&r, in.get(), cut) == 0) {
        for (size_t done = 0; done < n;) {
          uint32_t m = (uint32_t)std::min<size_t>(c.bsize, n - done);
          std::unique_ptr<unsigned char[]> block(new unsigned char[m]);
          if (mhdecb(&r, m, block.get())) break;
          done += m;
        }
      }
    }
    EXPECT_LT(claimed_ok, (int)good.size() / 2) << c.what;  // most cuts are noticed
  }
}

// Blocks longer than the decoder's row buffers (a default block's groups) are
// decoded in several parts; damage there, and a block count larger than the
// stream holds, still stay inside the buffers, forward and in the reverse twin.
TEST(VexaHFDamage, LongBlocksStayInBounds) {
  struct Case {
    const char* what;
    bytes in;
    unsigned bsize;
  } cases[] = {
      {"text", fixtures::text(60000, 71), 65535},
      {"skewed", fixtures::skewed(50000, 72), 40000},
  };
  uint64_t seed = 9;
  for (const auto& c : cases) {
    const size_t n = c.in.size();
    for (bool rev : {false, true}) {
      bytes good(n * 2 + 4096);
      unsigned char* e = rev ? mheencr(c.in.data(), (uint32_t)n, c.bsize, good.data(), good.data() + good.size())
                             : mheenc(c.in.data(), (uint32_t)n, c.bsize, good.data(), good.data() + good.size());
      good.resize((size_t)(e - good.data()));
      int failed = 0;
      for (int round = 0; round < 40; round++) {
        bytes s = good;
        if (round % 2) {
          for (int f = 0; f < 3; f++) s[16 + fixtures::next(&seed) % (s.size() - 16)] ^= 0x10;
        } else {
          size_t from = 16 + fixtures::next(&seed) % (s.size() - 16);
          for (size_t i = from; i < s.size() && i < from + 64; i++) s[i] = (unsigned char)fixtures::next(&seed);
        }
        bytes out(n);
        const unsigned char* r = rev ? mhdeci(s.data(), (uint32_t)s.size(), c.bsize, out.data(), (int)n)
                                     : mhdec(s.data(), (uint32_t)s.size(), c.bsize, out.data(), (int)n);
        failed += r == nullptr;
      }
      EXPECT_GT(failed, 0) << c.what << (rev ? " reverse" : "");
      if (rev) continue;
      // Asked for more bytes than the stream holds.
      bytes src(good);
      hfreader rd;
      ASSERT_EQ(mhdini(&rd, src.data(), src.size()), 0);
      bytes big(n + 50000);
      EXPECT_EQ(mhdecb(&rd, (uint32_t)big.size(), big.data()), -1) << c.what;
    }
  }
}

}  // namespace
