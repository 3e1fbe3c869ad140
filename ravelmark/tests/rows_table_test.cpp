// Every outside row of the codec table, walked from the table itself and driven
// through the dispatch as the engine drives it: per-file set-up around the
// calls, the engine's slack past the input and decoded blocks, and a capacity
// of the size the engine gives.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plugins.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr size_t kSlack = 4096;  // past the input and decoded blocks, as the engine allocates them

// Rows of the in-house coders, which their own tests drive.
bool inhouse(int id) {
  return (id >= 67 && id <= 81) || id == 87 || id == 108 || (id >= 129 && id <= 131) ||
         (id >= 112 && id <= 114);
}

bool copyrow(int id) { return id == 300 || id == 301; }

// Rows that take seconds per megabyte get the small inputs.
bool slow(const char *name) {
  static const char *names[] = {"zopfli",  "brotli 10", "brotli 11", "lzma 5",  "lzma 6",
                                "lzma 7",  "lzma 8",    "lzma 9",    "lzham 3", "lzham 4",
                                "lzham 9", "crush x",   "bcm",       "balz x"};
  for (const char *s : names)
    if (std::strcmp(s, name) == 0) return true;
  return false;
}

enum Kind { EMPTY, ONE, RANDOM, REPEAT, TEXT };
const char *kKind[] = {"empty", "1-byte", "random", "repetitive", "text"};

uint32_t next(uint32_t *s) {
  *s = *s * 1664525u + 1013904223u;
  return *s >> 8;
}

Bytes input(Kind k, size_t n) {
  Bytes b;
  uint32_t s = 2026;
  switch (k) {
    case EMPTY: break;
    case ONE: b.push_back(0xc3); break;
    case RANDOM:
      for (size_t i = 0; i < n; i++) b.push_back((unsigned char)next(&s));
      break;
    case REPEAT: {
      const char pat[] = "ravel ravel mark, ravel ravel mark; ";
      for (size_t i = 0; i < 2 * n; i++) b.push_back((unsigned char)pat[i % (sizeof pat - 1)]);
      break;
    }
    case TEXT: {
      static const char *words[] = {
          "The ",     "codec ", "table ",   "holds ",  "one ",    "row ",      "for ",   "every ",
          "library; ", "each ", "block ",   "is ",     "framed ", "with ",     "its ",   "length, ",
          "and ",     "the ",   "decoder ", "writes ", "it ",     "back.\n",   "Files ", "of ",
          "text, ",   "code ",  "(like ",   "this) ",  "compress ", "well: ",  "42 ",    "times.\n"};
      std::string t;
      while (t.size() < n) t += words[next(&s) % (sizeof words / sizeof *words)];
      b.assign(t.begin(), t.begin() + n);
      break;
    }
  }
  return b;
}

// A failed call (0 or less) is a failure for the engine; these are the ones
// the rows' call forms allow. The engine never hands a codec an empty block,
// so 0 there means only that nothing was written.
bool mayfail(const char *name, Kind k, int r) {
  std::string s = name;
  if (k == EMPTY && r == 0) return true;
  // lzf is bounded by the block's own length: a block that does not shrink fails.
  if (s == "lzf uf" || s == "lzf vf") return k == ONE || k == RANDOM || k == EMPTY;
  // shrinker refuses blocks under 32 bytes and blocks that do not shrink.
  if (s == "shrinker") return k == EMPTY || k == ONE || k == RANDOM;
  // subotin gets the block length as its output space.
  if (s == "subotin") return k == EMPTY || k == ONE || k == RANDOM;
  return false;
}

struct Outcome {
  int comp = 0;    // codcomp's result
  int decomp = 0;  // coddecomp's result
  bool exact = false;
};

// One file of one block through one row: set-up, compression, decompression, tear-down.
Outcome roundtrip(int id, const Bytes &data) {
  const size_t n = data.size();
  Bytes in(data);
  in.resize(n + kSlack, 0);
  const size_t cap = (size_t)(n * 1.3) + 8192;
  Bytes out(cap, 0);  // exactly the capacity passed: a write past it shows under ASan
  Bytes dec(n + kSlack, 0x5a);

  Outcome o;
  codini(n);
  o.comp = codcomp(in.data(), (int)n, out.data(), (int)cap, id);
  if (o.comp > 0 || (o.comp == 0 && n == 0)) {
    if ((size_t)o.comp > cap) {
      ADD_FAILURE() << "result " << o.comp << " beyond the capacity " << cap;
    } else {
      // The stored stream alone, so that a decoder reading past it shows.
      Bytes stream(out.begin(), out.begin() + o.comp);
      stream.reserve(1);
      o.decomp = coddecomp(stream.data(), o.comp, dec.data(), (int)n, id);
      o.exact = n == 0 || std::memcmp(dec.data(), data.data(), n) == 0;
    }
  }
  codexit();
  return o;
}

int rowcount() {
  int k = 0;
  while (plugs[k].id != -1) k++;
  return k;
}

TEST(RowsTable, HasTheRowsThisWalkExpects) {
  EXPECT_EQ(rowcount(), 125);
  int outside = 0;
  for (const plugdef *p = plugs; p->id != -1; p++) outside += !inhouse(p->id);
  // 100 outside rows and the two memory-copy rows.
  EXPECT_EQ(outside, 102);
}

// The outside rows, read from the table.
std::vector<const plugdef *> outsiderows() {
  std::vector<const plugdef *> v;
  for (const plugdef *p = plugs; p->id != -1; p++)
    if (!inhouse(p->id)) v.push_back(p);
  return v;
}

class RowsTableRow : public testing::TestWithParam<const plugdef *> {};

TEST_P(RowsTableRow, RoundTripsEveryKindOfBlock) {
  const plugdef *p = GetParam();
  const size_t n = slow(p->name) ? 1500 : 5000;
  testing::internal::CaptureStderr();  // the subotin driver names the blocks it refuses
  for (Kind k : {EMPTY, ONE, RANDOM, REPEAT, TEXT}) {
    SCOPED_TRACE(std::string(p->name) + " (id " + std::to_string(p->id) + ") on " + kKind[k]);
    Bytes data = input(k, n);
    Outcome o = roundtrip(p->id, data);
    if (o.comp <= 0 && !(o.comp == 0 && data.empty())) {
      EXPECT_TRUE(mayfail(p->name, k, o.comp)) << "failed with " << o.comp;
      continue;
    }
    // An empty block that wrote nothing has no stream to check the decoder's result by.
    if (!data.empty()) EXPECT_EQ(o.decomp, (int)data.size());
    EXPECT_TRUE(o.exact);
    if (k == REPEAT && !copyrow(p->id)) EXPECT_LT((size_t)o.comp, data.size() / 2) << "a repetitive block should shrink";
  }
  testing::internal::GetCapturedStderr();
}

// The engine codes every block of a chunk before it decodes any, all inside one
// set-up: per-file state and kept properties must serve every block of the file.
TEST_P(RowsTableRow, BlocksOfOneFileDecodeAfterAllAreCoded) {
  const plugdef *p = GetParam();
  const size_t n = slow(p->name) ? 1000 : 3000;
  std::vector<Bytes> blocks = {input(TEXT, n), input(REPEAT, n), input(TEXT, n / 3 + 40)};
  blocks[1].resize(n);
  size_t chunk = 0;
  for (const Bytes &b : blocks) chunk += b.size();

  Bytes in;
  for (const Bytes &b : blocks) in.insert(in.end(), b.begin(), b.end());
  in.resize(chunk + kSlack, 0);
  const size_t cap = (size_t)(chunk * 1.3) + 8192;
  Bytes out(cap, 0);
  Bytes dec(chunk + kSlack, 0x5a);

  codini(chunk);
  std::vector<int> sizes;
  size_t ip = 0, op = 0;
  for (const Bytes &b : blocks) {
    int r = codcomp(in.data() + ip, (int)b.size(), out.data() + op, (int)(cap - op), p->id);
    ASSERT_GT(r, 0);
    ASSERT_LE((size_t)r, cap - op);
    sizes.push_back(r);
    ip += b.size();
    op += (size_t)r;
  }
  ip = op = 0;
  for (size_t i = 0; i < blocks.size(); i++) {
    EXPECT_EQ(coddecomp(out.data() + ip, sizes[i], dec.data() + op, (int)blocks[i].size(), p->id),
              (int)blocks[i].size());
    EXPECT_EQ(std::memcmp(dec.data() + op, blocks[i].data(), blocks[i].size()), 0) << "block " << i;
    ip += (size_t)sizes[i];
    op += blocks[i].size();
  }
  codexit();
}

std::string testname(const testing::TestParamInfo<const plugdef *> &info) {
  std::string s = info.param->name;
  for (char &c : s)
    if (!isalnum((unsigned char)c)) c = '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Outside, RowsTableRow, testing::ValuesIn(outsiderows()), testname);

// The rows that may fail do so only where their call forms say: each still
// codes the blocks that do shrink, and the failures are real ones (0 or less).
TEST(RowsTable, RowsThatMayFailStillCodeWhatShrinks) {
  struct Case {
    const char *name;
    Kind kind;
    size_t n;
    bool fails;
  } cases[] = {
      {"lzf uf", RANDOM, 5000, true},    {"lzf uf", TEXT, 5000, false},
      {"lzf vf", RANDOM, 5000, true},    {"lzf vf", TEXT, 5000, false},
      {"shrinker", TEXT, 31, true},      {"shrinker", REPEAT, 32, false},
      {"shrinker", RANDOM, 5000, true},  {"shrinker", TEXT, 5000, false},
      {"subotin", RANDOM, 5000, true},   {"subotin", TEXT, 5000, false},
  };
  testing::internal::CaptureStderr();
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + kKind[c.kind] + " of " + std::to_string(c.n));
    const plugdef *row = nullptr;
    for (const plugdef *p = plugs; p->id != -1; p++)
      if (std::strcmp(p->name, c.name) == 0) row = p;
    ASSERT_NE(row, nullptr);
    Bytes data = input(c.kind, c.n);
    data.resize(c.n);
    Outcome o = roundtrip(row->id, data);
    if (c.fails) {
      EXPECT_LE(o.comp, 0);
    } else {
      ASSERT_GT(o.comp, 0);
      EXPECT_LT((size_t)o.comp, data.size());
      EXPECT_EQ(o.decomp, (int)data.size());
      EXPECT_TRUE(o.exact);
    }
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
