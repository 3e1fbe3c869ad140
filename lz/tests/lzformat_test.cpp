// The lz8 and lzb stream formats: golden streams decoded byte for byte, the
// form boundaries of lzb and of its level-9 variant, and the decoders' handling
// of level and length.
#include <gtest/gtest.h>

#include "lz8d.h"
#include "lzbd.h"
#include "lztestutil.h"

using namespace lztest;

namespace {

struct Golden {
  const char *name;
  int (*dec)(lzparams *);
  int lev;
  const char *stream;
  const char *out;  // the decoded block
};

TEST(LzFormat, GoldenStreams) {
  const Golden cases[] = {
      {"lz8 1-byte block", lz8d, 0, "10 00 00 41", "A"},
      {"lz8 empty raw tail", lz8d, 0, "20 00 00 41 42", "AB"},
      {"lz8 raw tail after the end token", lz8d, 0, "10 00 00 41 42 43", "ABC"},
      {"lz8 0 literals, M 0: 3 bytes copy 4", lz8d, 0, "10 01 00 41 00 01 00 00 00 00", "AAAAAAAAA"},
      {"lz8 the end token's match fields are read and skipped", lz8d, 0, "1f 00 00 ff 01 02 41", "A"},
      {"lz8 offset 2", lz8d, 0, "20 02 00 61 62 00 00 00", "ababab"},
      {"lz8 offset 3, M 14 is 18", lz8d, 0, "3e 03 00 61 62 63 00 00 00", "abcabcabcabcabcabcabc"},
      {"lz8 M 15 with extension 15 is 19", lz8d, 0, "1f 01 00 0f 78 00 00 00", "xxxxxxxxxxxxxxxxxxxx"},
      {"lzb 1-byte block", lzbd, 0, "10 00 41", "A"},
      {"lzb nothing left: 0 0", lzbd, 0, "50 00 41 00 00", "AAAAA"},
      {"lzb short: L 2, M 0, offset 2 copies 4 at level 0", lzbd, 0, "a0 00 61 62 00 00", "ababab"},
      {"lzb the same codes copy 3 at level 2", lzbd, 2, "a0 00 61 62 00 00", "ababa"},
      {"lzb level 3 to 8 read as level 2", lzbd, 5, "a0 00 61 62 00 00", "ababa"},
      {"lzb L 3 with extension 3", lzbd, 0, "f0 00 03 61 62 63 00 00", "abcabca"},
      {"lzb medium: L 6, offset 6", lzbd, 0, "c8 06 00 61 62 63 64 65 66 00 00", "abcdefabcd"},
      {"lzb level 9: repeat before any offset is offset 1", lzbdx, 9, "78 61 00 00", "aaaa"},
      {"lzb level 9 through lzbd", lzbd, 9, "78 61 00 00", "aaaa"},
      {"lzb level 9: repeat of the last explicit offset", lzbdx, 9, "a0 00 61 62 38 00 00", "abababab"},
  };
  for (const Golden &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes s = hexbytes(c.stream);
    const std::string want = c.out;
    decoded d = decode(c.dec, c.lev, s, want.size());
    EXPECT_EQ(std::string(d.out.begin(), d.out.end()), want);
    EXPECT_EQ(d.ret, (int)s.size());
    EXPECT_TRUE(d.guards);
  }
}

// Every literal and match-length escape boundary, in both decoders' tokens.
TEST(LzFormat, EscapeBoundaries) {
  struct Case {
    Format f;
    int (*dec)(lzparams *);
    int lev;
    std::vector<size_t> lits, lens;
  } cases[] = {
      {LZ8, lz8d, 0, {0, 1, 14, 15, 16, 254, 255, 256, 382, 383, 16638, 16639}, {4, 17, 18, 19, 20, 258, 259, 260, 387, 388}},
      {LZB4, lzbd, 0, {0, 2, 3, 6, 7, 8, 254, 255, 383}, {4, 10, 11, 12, 258, 259, 387}},
      {LZB3, lzbd, 2, {0, 2, 3, 6, 7, 254, 255}, {3, 9, 10, 11, 257, 258, 386}},
  };
  for (const Case &c : cases) {
    for (int form = 0; form < (c.f == LZ8 ? 1 : 3); form++) {
      std::vector<Token> toks;
      Bytes lits = randbytes(1 << 20, 5);
      size_t produced = 0;
      for (size_t nl : c.lits)
        for (size_t len : c.lens) {
          size_t off = form == 0 ? 1 + (nl + len) % 7 : form == 1 ? 1024 + nl % 50 : 65536 + len % 9;
          if (produced + nl < off) nl = off - produced;
          toks.push_back({nl, len, off, form});
          produced += nl + len;
        }
      toks.push_back({15, 3, 0, 0});
      const Bytes s = writetokens(c.f, toks, lits), want = expand(toks, lits);
      decoded d = decode(c.dec, c.lev, s, want.size());
      EXPECT_TRUE(d.out == want) << c.f << " form " << form;
      EXPECT_EQ(d.ret, (int)s.size()) << c.f << " form " << form;
      EXPECT_TRUE(d.guards);
    }
  }
}

// The lzb forms at their offset boundaries, and the level-9 forms with their
// length bases: each stream is one match after a literal run long enough.
TEST(LzFormat, FormBoundaries) {
  struct Case {
    Format f;
    size_t off;
    int form;
    size_t hsize;  // token bytes
    std::vector<size_t> lens;
  } cases[] = {
      {LZB4, 1023, 0, 2, {4, 10, 11}},       {LZB4, 1024, 1, 3, {4, 10, 11}},
      {LZB4, 65535, 1, 3, {4, 11}},          {LZB4, 65536, 2, 4, {4, 11}},
      {LZB4, 16777215, 2, 4, {4, 11}},       {LZBX, 1023, 0, 2, {3, 9, 10}},
      {LZBX, 1024, 1, 3, {3, 9, 10}},        {LZBX, 32767, 1, 3, {3, 9}},
      {LZBX, 32768, 2, 4, {5, 11, 12}},      {LZBX, 8388607, 2, 4, {5, 11, 12}},
      {LZBX, 8388608, 3, 5, {6, 12, 13}},
  };
  for (const Case &c : cases) {
    for (size_t len : c.lens) {
      SCOPED_TRACE(std::to_string(c.off) + " len " + std::to_string(len));
      Bytes lits = randbytes(c.off + 64, (uint32_t)c.off);
      std::vector<Token> toks = {{c.off, len, c.off, c.form}, {2, 5, 0, 0}};
      const Bytes s = writetokens(c.f, toks, lits), want = expand(toks, lits);
      // Token, the literal extension (the run is longer than any code), the literals, the end.
      Bytes ext;
      putext(ext, c.off);
      const size_t mext = (c.f == LZBX ? len - (c.form == 2 ? 5 : c.form == 3 ? 6 : 3) : len - 4) >= 7 ? 1 : 0;
      EXPECT_EQ(s.size(), c.hsize + mext + ext.size() + c.off + 2 + 2 + 5);
      decoded d = decode(lzbd, c.f == LZBX ? 9 : 0, s, want.size());
      EXPECT_TRUE(d.out == want);
      EXPECT_EQ(d.ret, (int)s.size());
      EXPECT_TRUE(d.guards);
    }
  }
}

// The last explicit offset, set by a token with an escaped length, serves a
// following repeat token that carries both extensions.
TEST(LzFormat, RepeatAfterEscapedLength) {
  Bytes lits = randbytes(4096, 3);
  std::vector<Token> toks = {{40, 30, 37, 1}, {3, 300, 0, 4}, {2, 3, 0, 4}, {20, 4, 0, 0}};
  toks[1].off = toks[2].off = 37;
  Bytes s = writetokens(LZBX, toks, lits), want = expand(toks, lits);
  std::vector<Token> read;
  Bytes ref;
  size_t used = 0;
  ASSERT_TRUE(refdecode(LZBX, s, want.size(), &ref, &read, &used));
  EXPECT_EQ(ref, want);
  decoded d = decode(lzbd, 9, s, want.size());
  EXPECT_TRUE(d.out == want);
  EXPECT_EQ(d.ret, (int)s.size());
}

}  // namespace
