// Round trips, damaged streams and tight capacities for every codec row that
// calls a real library.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "outcodecs.h"

namespace {

using Bytes = std::vector<unsigned char>;

// One codec row: id selects it in outcomp and outdecomp, and name labels failures and, through
// rowname, the test instances.
struct Row {
  int id;
  const char *name;
  bool slow;  // gets the small inputs only
};

// Every parameterized test runs once per entry. Names must stay distinct after spaces become
// underscores, because they turn into test names.
const Row kRows[] = {
    {156, "brotli 0", false}, {157, "brotli 1", false}, {158, "brotli 2", false},
    {159, "brotli 3", false}, {160, "brotli 4", false}, {161, "brotli 5", false},
    {162, "brotli 6", false}, {163, "brotli 7", false}, {164, "brotli 8", false},
    {165, "brotli 9", false}, {166, "brotli 10", true}, {167, "brotli 11", true},
    {177, "bzip2", false},    {190, "lz4 0", false},    {191, "lz4 1", false},
    {192, "lz4 9", false},    {194, "lzf vf", false},   {193, "lzf uf", false},
    {212, "lzma 0", false},   {213, "lzma 1", false},   {214, "lzma 2", false},
    {215, "lzma 3", false},   {216, "lzma 4", false},   {217, "lzma 5", true},
    {218, "lzma 6", true},    {219, "lzma 7", true},    {220, "lzma 8", true},
    {221, "lzma 9", true},    {258, "snappy", false},   {277, "zlib 1", false},
    {278, "zlib 2", false},   {279, "zlib 3", false},   {280, "zlib 4", false},
    {281, "zlib 5", false},   {282, "zlib 6", false},   {283, "zlib 7", false},
    {284, "zlib 8", false},   {285, "zlib 9", false},   {291, "zopfli", true},
    {292, "zstd", false},     {298, "fse", false},      {299, "fsehuf", false},
};

// Advances the caller's state and returns its upper 24 bits, leaving out the lowest ones, which
// repeat after at most 256 steps.
uint32_t lcg(uint32_t &s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

Bytes randombytes(size_t n, uint32_t seed) {
  Bytes b(n);
  for (auto &c : b) c = static_cast<unsigned char>(lcg(seed));
  return b;
}

Bytes repetitive(size_t n) {
  const char pat[] = "abcabcabdabcabcabe";
  Bytes b(n);
  // sizeof counts the terminating zero, so subtracting 1 gives the 18 visible characters and keeps
  // a zero byte out of the data.
  for (size_t i = 0; i < n; i++) b[i] = static_cast<unsigned char>(pat[i % (sizeof pat - 1)]);
  return b;
}

Bytes text(size_t n, uint32_t seed) {
  static const char *words[] = {"the",    "codec",   "block",  "of",    "compression", "and",
                                "a",      "stream",  "is",     "read",  "into",        "memory",
                                "buffer", "every",   "file",   "with",  "length",      "bytes,",
                                "which",  "decoder", "writes", "back.", "Ravelmark",   "table\n"};
  std::string s;
  while (s.size() < n) {
    s += words[lcg(seed) % (sizeof words / sizeof *words)];
    s += ' ';
  }
  return Bytes(s.begin(), s.begin() + n);
}

struct Input {
  const char *name;
  Bytes data;
  bool mayrefuse_lzf;  // lzf fails a block that does not shrink
};

// Covers the edge lengths 0 and 1, data that cannot shrink, and data that shrinks well. Slow rows
// get 1500 bytes where the others get 6000; the repetitive input is twice that.
std::vector<Input> inputs(bool slow) {
  size_t big = slow ? 1500 : 6000;
  return {
      {"empty", {}, true},
      {"one byte", {0x5a}, true},
      {"random", randombytes(big, 7), true},
      {"repetitive", repetitive(big * 2), false},
      {"one value", Bytes(big, 0x41), false},
      {"text", text(big, 3), false},
  };
}

// Room for every row's worst case on these small blocks.
size_t roomy(size_t n) { return n + n / 2 + 1024; }

// Compresses into a buffer of exactly cap bytes; returns the stream, empty on failure.
bool compress(const Row &row, const Bytes &in, size_t cap, Bytes *stream, int *result) {
  Bytes src = in.empty() ? Bytes(1) : in;
  Bytes out(cap ? cap : 1);
  int r = outcomp(src.data(), int(in.size()), out.data(), int(cap), row.id);
  *result = r;
  if (r <= 0) return false;
  // The claimed size is checked before the copy, since a larger r would read past the end of out.
  if (size_t(r) > cap) {
    ADD_FAILURE() << row.name << ": result " << r << " beyond capacity " << cap;
    return false;
  }
  stream->assign(out.begin(), out.begin() + r);
  return true;
}

// Decodes from a buffer of exactly the stream's length into one of exactly n bytes.
int decompress(const Row &row, const Bytes &stream, size_t n, Bytes *out) {
  Bytes src = stream.empty() ? Bytes(1) : stream;
  // The fill value makes bytes the decoder did not write likely to differ from the input when the
  // caller compares. With n of 0 the spare byte is removed again by the resize.
  out->assign(n ? n : 1, 0xee);
  int r = outdecomp(src.data(), int(stream.size()), out->data(), int(n), row.id);
  out->resize(n);
  return r;
}

bool isfse(int id) { return id == 298 || id == 299; }
bool islzf(int id) { return id == 193 || id == 194; }

TEST(OutsideRealRows, AreServedByRealLibraries) {
  for (const Row &row : kRows) EXPECT_TRUE(outreal(row.id)) << row.name;
  // These ids must answer false, and none of them appears in kRows.
  for (int id : {142, 144, 155, 168, 174, 186, 188, 196, 204, 244, 257, 259, 286, 294, 297, 302,
                 309, 301, 81})
    EXPECT_FALSE(outreal(id)) << id;
}

class OutsideRealRow : public testing::TestWithParam<Row> {};

TEST_P(OutsideRealRow, RoundTripsEveryInput) {
  const Row &row = GetParam();
  for (const Input &in : inputs(row.slow)) {
    SCOPED_TRACE(std::string(row.name) + " on " + in.name);
    Bytes stream, back;
    int r = 0;
    if (!compress(row, in.data, roomy(in.data.size()), &stream, &r)) {
      // Only these may refuse a block: lzf when it does not shrink, and the
      // fse rows' raw store of an empty block (a size of 0).
      bool refusable = (islzf(row.id) && in.mayrefuse_lzf) || (isfse(row.id) && in.data.empty());
      EXPECT_TRUE(refusable) << "result " << r;
      continue;
    }
    // The decoder must return the original length, so a stream made from an empty block has to
    // decode to 0.
    ASSERT_EQ(decompress(row, stream, in.data.size(), &back), int(in.data.size()));
    EXPECT_TRUE(back == in.data);
  }
}

// Feeds altered streams to each decoder through buffers of exact size, so an access outside them
// can be caught by a memory checker. Wrong output is acceptable here; only the two cases marked
// mustfail restrict the returned length.
TEST_P(OutsideRealRow, DamagedStreamsStayInsideTheirBuffers) {
  const Row &row = GetParam();
  Bytes in = text(row.slow ? 1500 : 6000, 11);
  Bytes stream, back;
  int r = 0;
  ASSERT_TRUE(compress(row, in, roomy(in.size()), &stream, &r)) << row.name;
  // Keeps the fixed offsets 0, 1 and 5 and those counted back from the end inside the stream. A
  // 9-byte stream, the shortest accepted, is flipped at 0, 1, 5, 3, 4, 7 and 8.
  ASSERT_GT(stream.size(), 8u) << row.name;

  struct Damage {
    const char *name;
    Bytes data;
    bool mustfail;
  };
  std::vector<Damage> damaged;
  // Losing half of the stream, or all of it, leaves too little to restore the text, so these two
  // must not report the full length. The others may, since a flipped or appended byte can go
  // undetected.
  damaged.push_back({"half", Bytes(stream.begin(), stream.begin() + stream.size() / 2), true});
  damaged.push_back({"no stream", {}, true});
  damaged.push_back({"garbage", randombytes(stream.size(), 99), false});
  damaged.push_back({"all ones", Bytes(stream.size(), 0xff), false});
  for (size_t at : {size_t(0), size_t(1), size_t(5), stream.size() / 3, stream.size() / 2,
                    stream.size() - 2, stream.size() - 1}) {
    Bytes d = stream;
    // XOR with a nonzero value changes the byte whatever it held, so no case repeats the intact
    // stream.
    d[at] ^= 0x5c;
    damaged.push_back({"flipped", d, false});
  }
  Bytes longer = stream;
  longer.insert(longer.end(), 64, 0xa5);
  damaged.push_back({"trailing bytes", longer, false});

  for (const Damage &d : damaged) {
    SCOPED_TRACE(std::string(row.name) + ", " + d.name);
    int got = decompress(row, d.data, in.size(), &back);
    if (d.mustfail) {
      EXPECT_NE(got, int(in.size()));
    }
    // A larger claimed length must never be written: ask for fewer bytes.
    decompress(row, d.data, in.size() / 2, &back);
  }
}

// A row may refuse a small buffer, but a result it does return must fit the capacity, which
// compress checks, and must decode to the whole input.
TEST_P(OutsideRealRow, HonoursATightCapacity) {
  const Row &row = GetParam();
  for (const Bytes &in :
       {randombytes(row.slow ? 1500 : 5000, 5), text(row.slow ? 1500 : 5000, 8)}) {
    // A quarter is 1250 bytes for fast rows and 375 for slow ones, which random data cannot fit,
    // while text might with some codecs.
    std::vector<size_t> caps = {0, 16, in.size() / 4};
    if (!row.slow) caps.insert(caps.end(), {1, in.size()});
    for (size_t cap : caps) {
      SCOPED_TRACE(std::string(row.name) + ", capacity " + std::to_string(cap));
      Bytes stream, back;
      int r = 0;
      // Refusal is a valid outcome at any of these capacities, so the loop just moves on.
      if (!compress(row, in, cap, &stream, &r)) continue;
      ASSERT_EQ(decompress(row, stream, in.size(), &back), int(in.size()));
      EXPECT_TRUE(back == in);
    }
  }
}

// Test names may hold only letters, digits and underscores, so "brotli 10" becomes "brotli_10".
std::string rowname(const testing::TestParamInfo<Row> &info) {
  std::string s = info.param.name;
  for (char &c : s)
    if (c == ' ') c = '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Rows, OutsideRealRow, testing::ValuesIn(kRows), rowname);

// The stream size tells the block kinds apart: 3000 equal bytes are stored as 1 byte, 3000 random
// bytes as 3000, and text falls strictly between. A one-byte block gives 1, where both stored
// forms have the same size.
TEST(OutsideRealRows, FseRowsStoreRunsAndRawBlocks) {
  struct Case {
    int id;
    Bytes in;
    int expect;  // 0: coded, strictly between 1 and the block length
  };
  Case cases[] = {
      {298, text(3000, 4), 0},           {299, text(3000, 4), 0},
      {298, Bytes(3000, 0x33), 1},       {299, Bytes(3000, 0x33), 1},
      {298, randombytes(3000, 1), 3000}, {299, randombytes(3000, 1), 3000},
      {298, Bytes(1, 0x10), 1},          {299, Bytes(1, 0x10), 1},
  };
  for (const Case &c : cases) {
    Row row{c.id, c.id == 298 ? "fse" : "fsehuf", false};
    Bytes stream, back;
    int r = 0;
    compress(row, c.in, roomy(c.in.size()), &stream, &r);
    if (c.expect) {
      EXPECT_EQ(r, c.expect) << row.name;
    } else {
      EXPECT_GT(r, 1) << row.name;
      EXPECT_LT(r, int(c.in.size())) << row.name;
    }
    // The checks above do not stop the test, so a failed compression has to be skipped here before
    // decoding.
    if (r <= 0) continue;
    ASSERT_EQ(decompress(row, stream, c.in.size(), &back), int(c.in.size()));
    EXPECT_TRUE(back == c.in) << row.name;
  }
  // A block that does not fit raw fails rather than overrunning.
  Bytes in = randombytes(3000, 2), stream;
  int r = 0;
  // Random data has to be stored raw, and 3000 bytes do not fit in 2000.
  EXPECT_FALSE(compress(Row{298, "fse", false}, in, 2000, &stream, &r));
}

TEST(OutsideRealRows, LzfFailsABlockThatDoesNotShrink) {
  Bytes in = randombytes(4000, 9), stream;
  for (int id : {193, 194}) {
    // Starting from a value other than 0 shows that the 0 checked below came from the codec call.
    // The capacity is 7024 for 4000 bytes, so the refusal is not caused by a small buffer.
    int r = -5;
    EXPECT_FALSE(compress(Row{id, "lzf", false}, in, roomy(in.size()), &stream, &r));
    EXPECT_EQ(r, 0);
  }
}

}  // namespace
