// The built program end to end over the outside rows: a tree packed with -M -r
// into a multiple-blocks file, then benchmarked record by record with -m, each
// row's decoded chunk compared with its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core_testutil.h"

using namespace coretest;

namespace {

using Bytes = std::vector<unsigned char>;

// The fast group's outside rows, in table order.
const char *kFastOutside[] = {"brotli 1", "brotli 5", "density 2", "gipfeli", "lz4 1",
                              "lz4 9",    "shrinker", "snappy",    "snappy-c", "zlib 1",
                              "zlib 6",   "zlib 9",   "zstd"};

uint32_t next(uint32_t *s) {
  *s = *s * 1664525u + 1013904223u;
  return *s >> 8;
}

Bytes text(size_t n, uint32_t seed) {
  static const char *words[] = {"int ",   "return ", "struct ", "the ",    "file ",   "block ",
                                "size_t ", "n; ",    "if ",     "(len) ",  "{\n",     "}\n",
                                "const ", "char ",   "*name, ", "buffer ", "/* a */ ", "0x7f, "};
  std::string t;
  while (t.size() < n) t += words[next(&seed) % (sizeof words / sizeof *words)];
  return Bytes(t.begin(), t.begin() + n);
}

// Binary records as a program's tables hold them: counters, flags and some noise.
Bytes binary(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; i += 16) {
    uint32_t v = (uint32_t)i * 3 + 0x10000, r = next(&seed);
    unsigned char rec[16] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), 0,
                             0x48, 0x8b, (unsigned char)(r & 7), 0x24,
                             (unsigned char)(r >> 3), 0, 0, 0, 0xe8, (unsigned char)(i >> 10), 0xff, 0xff};
    std::memcpy(&b[i], rec, std::min<size_t>(16, n - i));
  }
  return b;
}

Bytes random(size_t n, uint32_t seed) {
  Bytes b(n);
  for (auto &c : b) c = (unsigned char)next(&seed);
  return b;
}

std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct Line {
  std::string total, len, name, file;
  bool error;
};

// The result lines of one file, up to the summary.
std::vector<Line> results(const std::string &out) {
  std::vector<Line> v;
  for (const std::string &l : lines(out)) {
    if (l == "Sorted") break;
    auto f = fields(l);
    if (f.size() < 7) continue;
    v.push_back({trim(f[0].substr(f[0].find_first_not_of(' '))), trim(f[1].substr(f[1].find_first_not_of(' '))),
                 trim(f[5]), f[6], f.size() > 7 && f[7] == "ERROR"});
  }
  return v;
}

std::string join(const char *const *names, size_t k) {
  std::string s;
  for (size_t i = 0; i < k; i++) s += (i ? "/" : "") + std::string(names[i]);
  return s;
}

struct Record {
  size_t len;
  std::string bytes;
};

// The records of a multiple-blocks file; the file must parse exactly.
std::vector<Record> records(const std::string &s) {
  std::vector<Record> v;
  size_t at = 0;
  while (at + 4 <= s.size()) {
    const unsigned char *p = (const unsigned char *)s.data() + at;
    size_t len = p[0] | (size_t)p[1] << 8 | (size_t)p[2] << 16 | (size_t)p[3] << 24;
    at += 4;
    if (len > s.size() - at) break;
    v.push_back({len, s.substr(at, len)});
    at += len;
  }
  EXPECT_EQ(at, s.size()) << "trailing bytes in the multiple-blocks file";
  return v;
}

TEST(RowsProgram, TreeBuiltWithRecursionVerifiesWithEveryFastRow) {
  tempdir t;
  std::filesystem::create_directories(t.path("tree/sub/deeper"));
  struct File {
    const char *name;
    Bytes data;
    bool record;  // more than 32768 bytes and not skipped by name
    bool echoed;
  } files[] = {
      {"tree/a.txt", text(40000, 1), true, true},
      {"tree/small", text(32768, 2), false, true},
      {"tree/edge", binary(32769, 3), true, true},
      {"tree/sub/b.bin", binary(70000, 4), true, true},  // a block past 65535: 4-byte fields
      {"tree/sub/deeper/c.txt", text(36000, 5), true, true},
      {"tree/sub/packed.gz", text(40000, 6), false, false},
      {"tree/sub/deeper/old.Zip", binary(40000, 7), false, false},
  };
  std::set<std::string> echo, want;
  size_t total = 0;
  for (const File &f : files) {
    t.file(f.name, f.data);
    if (f.echoed) echo.insert(std::string("'") + f.name + "'");
    if (f.record) {
      want.insert(std::string(f.data.begin(), f.data.end()));
      total += f.data.size() + 4;
    }
  }

  result b = run(t, {"-M", "all.mb", "-r", "tree"});
  ASSERT_EQ(b.status, 0) << b.err;
  auto l = lines(b.out);
  EXPECT_EQ(std::set<std::string>(l.begin(), l.end()), echo);
  EXPECT_EQ(l.size(), echo.size());
  std::string mb = slurp(t.path("all.mb"));
  ASSERT_EQ(mb.size(), total);
  std::set<std::string> got;
  for (const Record &r : records(mb)) got.insert(r.bytes);
  EXPECT_EQ(got, want);
  const std::string size = std::to_string(total);

  // The fast group's outside rows, by name: all verify.
  result m = run(t, {"-m", "-i0", "-j0", "-e" + join(kFastOutside, sizeof kFastOutside / sizeof *kFastOutside),
                     "all.mb"});
  EXPECT_EQ(m.status, 0);
  EXPECT_EQ(m.out.find("ERROR"), std::string::npos) << m.out;
  std::vector<Line> res = results(m.out);
  ASSERT_EQ(res.size(), sizeof kFastOutside / sizeof *kFastOutside) << m.out;
  for (size_t i = 0; i < res.size(); i++) {
    SCOPED_TRACE(kFastOutside[i]);
    EXPECT_EQ(res[i].name, kFastOutside[i]);
    EXPECT_EQ(res[i].total, size);
    EXPECT_EQ(res[i].file, "all.mb");
    EXPECT_LT(std::stoul(res[i].len), total * 3 / 4);
  }

  // The default group: every outside row in it verifies, whatever the in-house rows show.
  result d = run(t, {"-m", "-i0", "-j0", "all.mb"});
  std::set<std::string> seen;
  for (const Line &r : results(d.out)) {
    if (r.name.rfind("lzvexa", 0) == 0) continue;
    seen.insert(r.name);
    EXPECT_FALSE(r.error) << r.name;
    EXPECT_EQ(r.total, size) << r.name;
  }
  EXPECT_EQ(seen, std::set<std::string>(std::begin(kFastOutside), std::end(kFastOutside)));
}

// Rows whose call fails a block that does not shrink: without -P the codec is
// marked, with -P the block is stored raw and the run verifies.
TEST(RowsProgram, RowsThatRefuseARandomRecordAreStoredRawWithP) {
  tempdir t;
  t.file("r", random(40000, 9));
  ASSERT_EQ(run(t, {"-M", "r.mb", "r"}).status, 0);
  const char *rows = "shrinker/lzf uf/lzf vf/subotin";
  struct Case {
    bool raw;
    int status;
    bool error;
    const char *len;  // record field, block field and the block itself with -P
  } cases[] = {
      {false, 1, true, nullptr},
      {true, 0, false, "40006"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.raw ? "-P" : "without -P");
    std::vector<std::string> args = {"-m", "-i0", "-j0", std::string("-e") + rows, "r.mb"};
    if (c.raw) args.insert(args.begin(), "-P");
    result m = run(t, args);
    EXPECT_EQ(m.status, c.status);
    std::vector<Line> res = results(m.out);
    ASSERT_EQ(res.size(), 4u) << m.out;
    for (const Line &r : res) {
      EXPECT_EQ(r.error, c.error) << r.name;
      EXPECT_EQ(r.total, "40004") << r.name;
      if (c.len) EXPECT_EQ(r.len, c.len) << r.name;
    }
  }
}

}  // namespace
