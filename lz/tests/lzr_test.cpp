// lzr coder and decoder: golden blocks, hand-built item sequences, round trips
// through a small greedy parser, and damaged blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lzrc.h"
#include "lzrd.h"
#include "lzr_walk.h"

namespace {

typedef std::vector<unsigned char> bytes;

bytes frombytes(const std::string &s) { return bytes(s.begin(), s.end()); }

// Decodes into a buffer of exactly n bytes, from a copy of exactly the block,
// so that any read or write outside either shows under the sanitizers.
int decode(const bytes &blk, size_t n, bytes *outp) {
  std::unique_ptr<unsigned char[]> in(new unsigned char[blk.size() ? blk.size() : 1]);
  if (!blk.empty()) std::memcpy(in.get(), blk.data(), blk.size());
  std::unique_ptr<unsigned char[]> out(new unsigned char[n ? n : 1]);
  int r = lzrdec(in.get(), (uint32_t)blk.size(), out.get(), (uint32_t)n);
  if (outp) outp->assign(out.get(), out.get() + n);
  return r;
}

size_t roomfor(size_t n) { return n + n / 2 + 64; }

bytes block(const bytes &in, const std::vector<lzritem> &it) {
  bytes out(roomfor(in.size()));
  int r = lzrcblock(in.data(), (uint32_t)in.size(), it.data(), it.size(), out.data(), out.size());
  EXPECT_GE(r, 0);
  out.resize(r > 0 ? r : 0);
  return out;
}

std::string hex(const bytes &b) {
  std::string s;
  char t[4];
  for (unsigned char c : b) {
    std::snprintf(t, sizeof t, "%02X ", c);
    s += t;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

uint32_t ld32(const unsigned char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

TEST(LzrGolden, OneByteBlock) {
  bytes b = block(frombytes("A"), {});
  EXPECT_EQ(hex(b), "08 00 00 00 FF FF FF 40 C0 FF FF FF");
  bytes out;
  EXPECT_EQ(decode(b, 1, &out), 12);
  EXPECT_EQ(out, frombytes("A"));
  // The same through the family's record.
  unsigned char c = 0;
  lzparams p{};
  p.lev = 9;
  p.in = b.data();
  p.inlen = (int)b.size();
  p.out = &c;
  p.outlen = 1;
  EXPECT_EQ(lzrd(&p), 12);
  EXPECT_EQ(c, 'A');
}

// Up to 16 bytes a block is the length word, the words carrying the first byte
// and the rest as uniform bytes: one more word for every fourth byte.
TEST(LzrGolden, SmallBlocksAreFirstByteAndTail) {
  std::mt19937 rng(7);
  for (size_t n = 1; n <= 16; n++) {
    const size_t want = n <= 3 ? 12 : n <= 7 ? 16 : n <= 11 ? 20 : n <= 15 ? 24 : 28;
    EXPECT_EQ(want, 4 + 4 * (2 + n / 4));
    for (int fill = 0; fill < 4; fill++) {
      bytes in;
      for (size_t i = 0; i < n; i++)
        in.push_back(fill == 0 ? 0 : fill == 1 ? 0xFF : fill == 2 ? (unsigned char)('a' + i) : (unsigned char)rng());
      bytes b = block(in, {});
      ASSERT_EQ(b.size(), want) << n << " " << fill;
      EXPECT_EQ(ld32(b.data()), want - 4);
      bytes out;
      EXPECT_EQ(decode(b, n, &out), (int)want) << n << " " << fill;
      EXPECT_EQ(out, in) << n << " " << fill;
    }
  }
}

TEST(LzrGolden, EmptyInput) {
  unsigned char out[16];
  EXPECT_EQ(lzrcblock(nullptr, 0, nullptr, 0, out, sizeof out), 0);
  EXPECT_EQ(lzrdec(out, 0, out, 0), 0);
}

// A step of a hand-built sequence: the item as coded, and how the input grows
// (a literal byte, or len bytes copied from dist back).
struct step {
  lzritem it;
  unsigned dist;
  unsigned char c;
};

step lit(unsigned char c) { return {{0, 1}, 0, c}; }
step match(unsigned off, unsigned len) { return {{(int32_t)off, len}, off, 0}; }
step rep(int i, unsigned dist, unsigned len) { return {{-1 - i, len}, dist, 0}; }

// Builds the input that the steps describe, pads it with a tail of 15 bytes,
// codes the items and checks that the block decodes to the input.
void handbuilt(const char *name, unsigned char b0, const std::vector<step> &steps, size_t *bitarea = nullptr) {
  bytes in{b0};
  std::vector<lzritem> it;
  for (const step &s : steps) {
    it.push_back(s.it);
    if (s.it.offset == 0) {
      in.push_back(s.c);
    } else {
      for (unsigned k = 0; k < s.it.len; k++) in.push_back(in[in.size() - s.dist]);
    }
  }
  for (int k = 0; k < LZR_TAIL; k++) in.push_back((unsigned char)(0x30 + k));
  bytes out(roomfor(in.size()));
  std::unique_ptr<lzrenc> e(new lzrenc);
  lzrcini(e.get(), out.data(), out.size(), in[0]);
  size_t pos = 1;
  for (const lzritem &t : it) {
    lzrcitem(e.get(), in.data(), pos, t.offset, t.len);
    pos += t.len;
  }
  for (; pos < in.size(); pos++) lzrcbyte(e.get(), in[pos]);
  const size_t words = e->wpos;
  const unsigned pending = e->bn;
  const size_t stored = out.size() - e->bpos;
  int r = lzrcend(e.get());
  ASSERT_GT(r, 0) << name;
  if (bitarea) *bitarea = (size_t)r - e->wpos;
  EXPECT_EQ((size_t)r - e->wpos, stored + (pending ? 8 : 0)) << name;
  EXPECT_GE(e->wpos, words) << name;
  out.resize(r);
  bytes dec;
  EXPECT_EQ(decode(out, in.size(), &dec), r) << name;
  EXPECT_EQ(dec, in) << name;
  const lzrwalk w = lzrwalkblock(out.data(), (uint32_t)out.size(), (uint32_t)in.size());
  EXPECT_EQ(w.out, in) << name;
  ASSERT_EQ(w.items.size(), it.size()) << name;
  for (size_t k = 0; k < it.size(); k++) {
    EXPECT_EQ(w.items[k].offset, it[k].offset) << name << " item " << k;
    EXPECT_EQ(w.items[k].len, it[k].len) << name << " item " << k;
  }
  // The same items through the block coder give the same block.
  bytes again(roomfor(in.size()));
  int r2 = lzrcblock(in.data(), (uint32_t)in.size(), it.data(), it.size(), again.data(), again.size());
  again.resize(r2 > 0 ? r2 : 0);
  EXPECT_EQ(again, out) << name;
}

TEST(LzrItems, HandBuiltSequencesDecode) {
  std::vector<step> longlits;
  for (int k = 0; k < 300; k++) longlits.push_back(lit((unsigned char)(k * 7)));
  std::vector<step> far = longlits;
  far.push_back(match(256, 4));  // slot 48
  far.push_back(match(143, 5));  // slot 40
  far.push_back(match(299, 20));
  struct Case {
    const char *name;
    unsigned char b0;
    std::vector<step> steps;
  } cases[] = {
      {"literals", 'x', {lit('a'), lit('b'), lit('c')}},
      {"first short repeat copies the first byte", 'q', {rep(0, 1, 1), lit('z')}},
      {"first repeat of the first byte", 'q', {rep(0, 1, 9)}},
      {"first match at offset 1", 'r', {match(1, 2), lit('k')}},
      {"matched literals after a match",
       'a',
       {lit('b'), lit('c'), match(3, 6), lit('a'), lit('x'), lit('c'), lit(0x80), lit(0x7F)}},
      {"short repeat keeps the offsets",
       'a',
       {lit('b'), lit('c'), lit('d'), lit('e'), match(3, 3), match(5, 4), rep(0, 5, 1), rep(1, 3, 4), rep(1, 5, 2)}},
      {"repeats 1 to 3 rotate the offsets",
       '0',
       {lit('1'), lit('2'), lit('3'), lit('4'), lit('5'), lit('6'), lit('7'), match(2, 2), match(5, 3), match(7, 2),
        match(4, 2), rep(3, 2, 3), rep(2, 7, 2), rep(1, 2, 2), rep(0, 2, 2), rep(3, 5, 5)}},
      {"lengths of every unary count",
       'm',
       {lit('n'), match(2, 2), rep(0, 2, 3), rep(0, 2, 4), rep(0, 2, 5), rep(0, 2, 8), rep(0, 2, 9), rep(0, 2, 17),
        rep(0, 2, 1000), rep(0, 2, 70000), match(1, 300)}},
      {"slots 40 and 48 and beyond", 'f', far},
  };
  for (const Case &c : cases) handbuilt(c.name, c.b0, c.steps);
}

// Offsets of slot n above 4 put n - 4 raw bits into the bit area, stored whole
// 64-bit words; slot 40 (n = 4) puts none, slot 48 (n = 5) one.
TEST(LzrItems, RawBitsOfLongOffsets) {
  std::vector<step> lits;
  for (int k = 0; k < 300; k++) lits.push_back(lit((unsigned char)(k * 13 + 1)));
  struct Case {
    unsigned off;
    size_t area;
    unsigned char last;  // the block's last byte: the first raw bits, from the top
  } cases[] = {
      {128, 0, 0},   {143, 0, 0},     // slot 40
      {256, 8, 0x00}, {257, 8, 0x80},  // slot 48
      {287, 8, 0x80},
  };
  for (const Case &c : cases) {
    std::vector<step> s = lits;
    s.push_back(match(c.off, 3));
    size_t area = 99;
    handbuilt("raw bits", 'g', s, &area);
    EXPECT_EQ(area, c.area) << c.off;
    // Check the last byte from a block made again.
    bytes in{'g'};
    std::vector<lzritem> it;
    for (const step &t : s) {
      it.push_back(t.it);
      if (t.it.offset == 0) in.push_back(t.c);
      else for (unsigned k = 0; k < t.it.len; k++) in.push_back(in[in.size() - t.dist]);
    }
    for (int k = 0; k < LZR_TAIL; k++) in.push_back('t');
    bytes b = block(in, it);
    if (c.area) EXPECT_EQ(b.back(), c.last) << c.off;
  }
  // Offsets with many raw bits, n up to 17.
  std::mt19937 rng(3);
  bytes big(1 << 21);
  for (auto &x : big) x = (unsigned char)rng();
  std::vector<lzritem> it;
  for (int k = 1; k < (1 << 20) + 7; k++) it.push_back({0, 1});
  bytes in(big.begin(), big.begin() + (1 << 20) + 7);
  const unsigned offs[] = {1u << 20, (1u << 20) + 5, 65536 + 77, 4096 + 3, 1000};
  for (unsigned off : offs) {
    for (unsigned k = 0; k < 6; k++) in.push_back(in[in.size() - off]);
    it.push_back({(int32_t)off, 6});
  }
  for (int k = 0; k < LZR_TAIL; k++) in.push_back('t');
  bytes b = block(in, it);
  bytes out;
  EXPECT_EQ(decode(b, in.size(), &out), (int)b.size());
  EXPECT_EQ(out, in);
}

// The first item is coded with state 0, repeat offsets 1 and the first byte as
// the byte at distance rep0: only that is-match probability moves.
TEST(LzrItems, FirstItemContext) {
  const bytes in = frombytes("Zq0123456789abcdefg");
  bytes out(256);
  std::unique_ptr<lzrenc> e(new lzrenc);
  lzrcini(e.get(), out.data(), out.size(), in[0]);
  EXPECT_EQ(e->state, 0u);
  for (int i = 0; i < 4; i++) EXPECT_EQ(e->rep[i], 1u);
  lzrcitem(e.get(), in.data(), 1, 0, 1);
  for (unsigned s = 0; s < LZR_NSTATE; s++)
    for (unsigned c = 0; c < 256; c++)
      EXPECT_EQ(e->m.ismatch[s][c] != 8448, s == 0 && c == 'Z') << s << " " << c;
  EXPECT_EQ(e->m.lit['Z'][1], 8448 + ((16384 - 8448) >> 5));  // 'q' starts with a 0 bit
}

// A greedy parser over the encoder's own state: repeats first, then a hash
// match, then a short repeat or a literal. Items may run into the tail when
// intotail is set, which leads the decoder through its exact copies.
bytes greedy(const bytes &in, bool intotail, size_t cap = 0, std::vector<lzritem> *coded = nullptr) {
  const uint32_t n = (uint32_t)in.size();
  if (!cap) cap = roomfor(n);
  bytes out(cap);
  if (n == 0) return bytes();
  std::unique_ptr<lzrenc> e(new lzrenc);
  lzrcini(e.get(), out.data(), out.size(), in[0]);
  std::vector<uint32_t> head(1 << 16, 0);
  const int64_t qend = (int64_t)n - LZR_TAIL;
  const uint32_t lim = intotail ? n : (uint32_t)(qend > 0 ? qend : 0);
  auto ext = [&](uint32_t p, uint32_t d) {
    uint32_t l = 0;
    while (p + l < lim && in[p + l] == in[p + l - d]) l++;
    return l;
  };
  uint32_t p = 1;
  while ((int64_t)p < qend) {
    uint32_t bl = 0;
    int bi = -1;
    for (int i = 0; i < 4; i++) {
      uint32_t l = e->rep[i] <= p ? ext(p, e->rep[i]) : 0;
      if (l >= 2 && l > bl) bl = l, bi = i;
    }
    uint32_t ml = 0, mo = 0;
    if (p + 3 <= n) {
      const uint32_t h = ((in[p] | in[p + 1] << 8 | in[p + 2] << 16) * 2654435761u) >> 16;
      const uint32_t c = head[h];
      head[h] = p;
      if (c) {
        ml = ext(p, p - c);
        mo = p - c;
      }
    }
    int32_t off;
    uint32_t len;
    if (bi >= 0 && bl + 1 >= ml) {
      off = -1 - bi, len = bl;
    } else if (ml >= 3 || (ml == 2 && mo < 64)) {
      off = (int32_t)mo, len = ml;
    } else if (in[p] == in[p - e->rep[0]] && p % 3 != 0) {
      off = -1, len = 1;
    } else {
      off = 0, len = 1;
    }
    lzrcitem(e.get(), in.data(), p, off, len);
    if (coded) coded->push_back({off, len});
    p += len;
  }
  for (; p < n; p++) lzrcbyte(e.get(), in[p]);
  int r = lzrcend(e.get());
  out.resize(r);
  return out;
}

bytes pseudotext(size_t n, unsigned seed) {
  static const char *words[] = {"the ",     "static ", "inline ",  "int ",   "return ", "struct ",  "const ",
                                "uint32_t", "(void)",  ";\n",      "{\n",    "}\n",     "#define ", "if (",
                                "x",        "y",       "_buffer ", "0x1f, ", "/* ",     " */\n",    "      "};
  std::mt19937 rng(seed);
  bytes b;
  while (b.size() < n) {
    const char *w = words[rng() % (sizeof words / sizeof *words)];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(n);
  return b;
}

std::vector<std::pair<std::string, bytes>> corpus() {
  std::vector<std::pair<std::string, bytes>> v;
  std::mt19937 rng(11);
  for (size_t n : {1, 2, 15, 16, 17, 18, 19, 31, 32, 33, 100}) {
    bytes b(n);
    for (auto &x : b) x = (unsigned char)("abcab"[rng() % 5]);
    v.push_back({"tiny " + std::to_string(n), b});
  }
  bytes rnd(70000);
  for (auto &x : rnd) x = (unsigned char)rng();
  v.push_back({"random", rnd});
  v.push_back({"zeros", bytes(100000, 0)});
  for (unsigned period = 1; period <= 9; period++) {
    bytes b(5000);
    for (size_t i = 0; i < b.size(); i++) b[i] = (unsigned char)(i % period * 37 + 1);
    v.push_back({"period " + std::to_string(period), b});
  }
  v.push_back({"text", pseudotext(300000, 5)});
  bytes ints;
  for (uint32_t i = 0; i < 40000; i++)
    for (int k = 0; k < 4; k++) ints.push_back((unsigned char)((i * 3 + (i >> 7)) >> (8 * k)));
  v.push_back({"binary", ints});
  bytes far = rnd;
  far.insert(far.end(), rnd.begin() + 10, rnd.begin() + 40000);
  v.push_back({"far repeat", far});
  return v;
}

// Raw bits of an offset: n - 4 for slot n above 4.
unsigned rawof(int32_t off) {
  if (off < 16) return 0;
  const unsigned n = 28 - (unsigned)__builtin_clz((uint32_t)off);
  return n > 4 ? n - 4 : 0;
}

TEST(LzrRoundTrip, GreedyParses) {
  for (const auto &c : corpus()) {
    for (bool intotail : {false, true}) {
      std::vector<lzritem> coded;
      bytes b = greedy(c.second, intotail, 0, &coded);
      bytes out;
      EXPECT_EQ(decode(b, c.second.size(), &out), (int)b.size()) << c.first << " " << intotail;
      EXPECT_EQ(out, c.second) << c.first << " " << intotail;
      // The walker finds the items coded, and a bit area of whole words that
      // holds their raw bits, right after the last word.
      const lzrwalk w = lzrwalkblock(b.data(), (uint32_t)b.size(), (uint32_t)c.second.size());
      EXPECT_EQ(w.out, c.second) << c.first;
      uint64_t raw = 0;
      bool same = w.items.size() == coded.size();
      for (size_t k = 0; k < coded.size(); k++) {
        if (coded[k].offset > 0) raw += rawof(coded[k].offset);
        if (same) same = w.items[k].offset == coded[k].offset && w.items[k].len == coded[k].len;
      }
      EXPECT_TRUE(same) << c.first << " " << intotail;
      EXPECT_EQ(w.rawbits, raw) << c.first;
      EXPECT_EQ(b.size(), w.wordsend + 8 * ((raw + 63) / 64)) << c.first;
    }
  }
}

// Runs of one byte around the block sizes where the tail and the first items meet.
TEST(LzrRoundTrip, RunsOfOneByte) {
  for (size_t n = 1; n <= 600; n++) {
    const bytes in(n, (unsigned char)(n * 31));
    for (bool intotail : {false, true}) {
      bytes b = greedy(in, intotail);
      bytes out;
      ASSERT_EQ(decode(b, n, &out), (int)b.size()) << n << " " << intotail;
      ASSERT_EQ(out, in) << n << " " << intotail;
    }
  }
}

TEST(LzrRoundTrip, BlockCoderChecksItsItems) {
  const bytes in = pseudotext(40, 1);
  bytes out(256);
  struct Case {
    const char *name;
    std::vector<lzritem> it;
    bool ok;
  } cases[] = {
      {"too few items", {{0, 1}}, false},
      {"offset past the start", {{2, 24}}, false},
      {"literal of two bytes", {{0, 2}, {0, 1}}, false},
      {"short repeat of rep1", {{-2, 1}, {0, 1}}, false},
      {"item in the tail", {{0, 1}, {1, 24}, {0, 1}}, false},
      {"all literals", std::vector<lzritem>(24, lzritem{0, 1}), true},
  };
  for (const Case &c : cases) {
    int r = lzrcblock(in.data(), (uint32_t)in.size(), c.it.data(), c.it.size(), out.data(), out.size());
    EXPECT_EQ(r > 0, c.ok) << c.name;
  }
}

TEST(LzrEncoderDeathTest, OutputTooSmall) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const bytes text = pseudotext(5000, 2);
  const bytes b = greedy(text, false);
  // Exactly the block's size is enough; one byte less is not.
  EXPECT_EQ(greedy(text, false, b.size()), b);
  EXPECT_EXIT(greedy(text, false, b.size() - 1), ::testing::ExitedWithCode(255),
              "^\\.\\./dev/lz/lzopt_:lzrcx:259:Fatal: output buffer too small\n$");
  unsigned char out[11];
  EXPECT_EXIT(lzrcblock((const unsigned char *)"A", 1, nullptr, 0, out, sizeof out), ::testing::ExitedWithCode(255),
              "Fatal: output buffer too small");
  EXPECT_EXIT(lzrcblock((const unsigned char *)"A", 1, nullptr, 0, out, 2), ::testing::ExitedWithCode(255),
              "Fatal: output buffer too small");
}

// Blocks coded with faults the encoder never makes: the decoder must stop.
TEST(LzrDamage, BadItemsFail) {
  const bytes in = pseudotext(40, 3);
  struct Case {
    const char *name;
    void (*code)(lzrenc *, const bytes &);
  } cases[] = {
      {"offset past the output", [](lzrenc *e, const bytes &in) { lzrcitem(e, in.data(), 1, 2, 3); }},
      {"match past the end", [](lzrenc *e, const bytes &in) { lzrcitem(e, in.data(), 1, 1, 40); }},
      {"repeat past the end", [](lzrenc *e, const bytes &in) { lzrcitem(e, in.data(), 1, -1, 45); }},
      {"zero count of 32",
       [](lzrenc *e, const bytes &in) {
         lzrcbit(e, &e->m.ismatch[0][in[0]], 1);
         lzrcbit(e, &e->m.isrep[0], 0);
         lzrcbit(e, &e->m.len2[0][1], 0);
         for (int i = 0; i < 32; i++) lzrcbit(e, &e->m.lenun[0][i], 0);
       }},
      {"offset zero",
       [](lzrenc *e, const bytes &in) {
         lzrcbit(e, &e->m.ismatch[0][in[0]], 1);
         lzrcbit(e, &e->m.isrep[0], 0);
         lzrcbit(e, &e->m.len2[0][1], 1);
         lzrctree(e, e->m.slot[0], 8, 0);
       }},
  };
  for (const Case &c : cases) {
    bytes out(256);
    std::unique_ptr<lzrenc> e(new lzrenc);
    lzrcini(e.get(), out.data(), out.size(), in[0]);
    c.code(e.get(), in);
    for (int k = 0; k < 20; k++) lzrcbyte(e.get(), 'u');
    out.resize(lzrcend(e.get()));
    EXPECT_EQ(decode(out, in.size(), nullptr), -1) << c.name;
  }
}

TEST(LzrDamage, BadHeadersFail) {
  bytes good = block(frombytes("hello hello hello hello hello"), std::vector<lzritem>(13, lzritem{0, 1}));
  ASSERT_EQ(decode(good, 29, nullptr), (int)good.size());
  struct Case {
    const char *name;
    uint32_t a;
    size_t inlen;
  } cases[] = {
      {"length word too small", 7, good.size()},
      {"length word past the block", (uint32_t)good.size() - 3, good.size()},
      {"length word huge", 0xFFFFFFFFu, good.size()},
      {"block shorter than three words", 7, 11},
      {"truncated block", (uint32_t)good.size() - 4, good.size() - 1},
  };
  for (const Case &c : cases) {
    bytes b(good.begin(), good.begin() + c.inlen);
    if (b.size() >= 4) std::memcpy(b.data(), &c.a, 4);
    EXPECT_EQ(decode(b, 29, nullptr), -1) << c.name;
  }
  // A first byte beyond 255 in the initial code.
  bytes b = good;
  std::memset(b.data() + 4, 0xFF, 8);
  EXPECT_EQ(decode(b, 29, nullptr), -1);
}

// Random damage to valid blocks: the decoder either fails or succeeds, and
// never leaves its buffers (the sanitizer build checks that).
TEST(LzrDamage, MutatedBlocksStayInBounds) {
  std::mt19937 rng(99);
  std::vector<bytes> inputs = {pseudotext(3000, 8), bytes(2000, 'z'), frombytes("0123456789abcdefghij")};
  {
    bytes far(6000);
    for (auto &x : far) x = (unsigned char)rng();
    far.insert(far.end(), far.begin() + 100, far.begin() + 2100);
    inputs.push_back(far);
  }
  for (const bytes &in : inputs) {
    const bytes good = greedy(in, false);
    for (int k = 0; k < 400; k++) {
      bytes b = good;
      const int kind = k % 4;
      if (kind == 0) {
        b[4 + rng() % (b.size() - 4)] ^= (unsigned char)(1 + rng() % 255);
      } else if (kind == 1) {
        for (int j = 0; j < 4; j++) b[4 + rng() % (b.size() - 4)] = (unsigned char)rng();
      } else if (kind == 2) {
        b.resize(12 + rng() % (b.size() - 11));
        const uint32_t a = (uint32_t)b.size() - 4;
        std::memcpy(b.data(), &a, 4);
      } else {
        b[b.size() - 1 - rng() % std::min<size_t>(b.size() - 4, 16)] ^= (unsigned char)(1 << (rng() % 8));
      }
      const int r = decode(b, in.size(), nullptr);
      EXPECT_TRUE(r == -1 || r == (int)b.size()) << k;
    }
  }
}

}  // namespace
