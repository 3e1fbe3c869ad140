// The LzVexa rows through the built program: every file comes back byte for
// byte under -H3, whatever the block size, and small blocks have the sizes
// their parses give.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_testutil.h"

using namespace coretest;

namespace {

const char *const kRowList[] = {"lzvexa 10", "lzvexa 10.1", "lzvexa 20", "lzvexa 20.1", "lzvexa 30", "lzvexa 30.1",
                                "lzvexa 11", "lzvexa 12",   "lzvexa 21", "lzvexa 22",   "lzvexa 31", "lzvexa 32"};
const size_t kNRows = sizeof kRowList / sizeof *kRowList;

std::string rowarg() {
  std::string e = "-e";
  for (size_t i = 0; i < kNRows; i++) e += (i ? "/" : "") + std::string(kRowList[i]);
  return e;
}

std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool isrow(const std::string &name) {
  for (const char *r : kRowList)
    if (trim(name) == r) return true;
  return false;
}

std::vector<unsigned char> words(size_t n, uint32_t seed) {
  static const char *w[] = {"static ", "int ", "return ", "(void) ", "{\n", "}\n", "char *", "size_t ", "n; "};
  std::string s;
  while (s.size() < n) {
    seed = seed * 1103515245u + 12345u;
    s += w[(seed >> 16) % 9];
  }
  return std::vector<unsigned char>(s.begin(), s.begin() + (ptrdiff_t)n);
}

struct benchrun {
  int status;
  size_t lines;
  bool error;
  std::vector<std::vector<std::string>> results;  // the fields of each result line
};

// Runs the rows of e (an -e argument; no list: the rows above) over the files.
benchrun benchrows(const tempdir &t, const std::string &e, std::vector<std::string> args,
                   const std::vector<std::string> &files) {
  args.insert(args.end(), {"-i0", "-j0", "-H3", e.empty() ? rowarg() : e});
  args.insert(args.end(), files.begin(), files.end());
  result r = run(t, args);
  benchrun out{r.status, 0, r.out.find("ERROR") != std::string::npos, {}};
  for (const std::string &l : lines(r.out)) {
    if (l == "Sorted") break;
    auto f = fields(l);
    if (f.size() >= 7 && (e.empty() ? isrow(f[5]) : f[5].rfind("lzvexa ", 0) == 0)) {
      out.lines++;
      out.results.push_back(f);
    }
  }
  return out;
}

benchrun bench(const tempdir &t, std::vector<std::string> args, const std::vector<std::string> &files) {
  return benchrows(t, "", args, files);
}

TEST(LzVexaRows, RowsOfLevelsZeroToTwoVerify) {
  tempdir t;
  std::vector<std::string> small, large;
  size_t empty = 0;
  auto add = [&](std::vector<std::string> &to, const std::string &name, const std::vector<unsigned char> &data) {
    t.file(name, data);
    to.push_back(name);
    if (data.empty()) empty++;  // an empty file gives no result line
  };
  // Files of at most 100 bytes are one block at every block size.
  for (size_t n = 0; n <= 100; n++) {
    add(small, "r" + std::to_string(n), pattern(n, (uint32_t)n));
    add(small, "w" + std::to_string(n), words(n, (uint32_t)n));
  }
  // A binary: the first 100000 bytes of the program itself.
  const std::string self = slurp(RAVELMARK_BIN);
  add(large, "binary", std::vector<unsigned char>(self.begin(), self.begin() + (ptrdiff_t)std::min<size_t>(self.size(), 100000)));
  for (size_t period = 1; period <= 20; period++) {
    std::vector<unsigned char> unit = pattern(period, (uint32_t)(100 + period)), p(3000 + period);
    for (size_t i = 0; i < p.size(); i++) p[i] = unit[i % period];
    add(large, "p" + std::to_string(period), p);
  }
  add(large, "text", words(200000, 7));
  add(large, "zeros", std::vector<unsigned char>(100000, 0));
  add(large, "random", pattern(100000, 8));
  std::vector<std::string> all = small;
  all.insert(all.end(), large.begin(), large.end());
  struct Case {
    std::vector<std::string> opts;
    const std::vector<std::string> *files;
    size_t empty;
  } cases[] = {{{}, &all, empty}, {{"-b1k"}, &large, 0}, {{"-b1K"}, &large, 0}, {{"-b64K"}, &large, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.opts.empty() ? "default block" : c.opts[0]);
    benchrun r = bench(t, c.opts, *c.files);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.lines, kNRows * (c.files->size() - c.empty));
  }
  // One byte past a 64 KiB block: the last block holds a single byte.
  add(large, "edge", words(65537, 9));
  benchrun r = bench(t, {"-b64K"}, {"edge"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.lines, kNRows);
}

// Compressed sizes as the benchmark shows them (the stream and its 2-byte
// length field) of blocks whose parse is known.
TEST(LzVexaRows, SizesOfSmallBlocks) {
  tempdir t;
  t.file("a100", std::vector<unsigned char>(100, 'a'));
  t.file("a36", std::vector<unsigned char>(36, 'a'));
  t.file("one", {'x'});
  const std::string abc = "abcdefghijklmnopqrst";
  t.file("abc20", std::vector<unsigned char>(abc.begin(), abc.end()));
  benchrun r = bench(t, {}, {"a100", "a36", "one", "abc20"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error);
  struct Case {
    const char *row, *file;
    long size;
  } cases[] = {
      {"lzvexa 11", "a100", 43}, {"lzvexa 12", "a100", 43}, {"lzvexa 21", "a100", 41}, {"lzvexa 22", "a100", 41},
      {"lzvexa 11", "a36", 42},  {"lzvexa 22", "a36", 40},  {"lzvexa 11", "one", 6},   {"lzvexa 12", "one", 6},
      {"lzvexa 21", "one", 5},   {"lzvexa 22", "one", 5},   {"lzvexa 11", "abc20", 25}, {"lzvexa 12", "abc20", 25},
      {"lzvexa 21", "abc20", 25}, {"lzvexa 22", "abc20", 25},
  };
  for (const Case &c : cases) {
    long got = -1;
    for (const auto &f : r.results)
      if (trim(f[5]) == c.row && f[6] == c.file) got = std::stol(f[1]);
    EXPECT_EQ(got, c.size) << c.row << " " << c.file;
  }
}

void rowsverify(const char *rows, size_t nrows, size_t maxsmall) {
  tempdir t;
  std::vector<std::string> files;
  auto add = [&](const std::string &name, const std::vector<unsigned char> &data) {
    t.file(name, data);
    files.push_back(name);
  };
  for (size_t n = 1; n <= maxsmall; n++) {
    add("r" + std::to_string(n), pattern(n, (uint32_t)n));
    add("w" + std::to_string(n), words(n, (uint32_t)n));
  }
  for (size_t period = 1; period <= 20; period++) {
    std::vector<unsigned char> unit = pattern(period, (uint32_t)(100 + period)), p(3000 + period);
    for (size_t i = 0; i < p.size(); i++) p[i] = unit[i % period];
    add("p" + std::to_string(period), p);
  }
  add("text", words(200000, 7));
  add("zeros", std::vector<unsigned char>(100000, 0));
  add("random", pattern(100000, 8));
  struct Case {
    std::vector<std::string> opts;
  } cases[] = {{{}}, {{"-b1K"}}, {{"-b64K"}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.opts.empty() ? "default block" : c.opts[0]);
    benchrun r = benchrows(t, std::string("-e") + rows, c.opts, files);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.lines, nrows * files.size());
  }
  // One byte past a 64 KiB block: the last block holds a single byte.
  add("edge", words(65537, 9));
  benchrun r = benchrows(t, std::string("-e") + rows, {"-b64K"}, {"edge"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.lines, nrows);
}

TEST(LzVexaRows, OptimalRowsVerify) { rowsverify("lzvexa 19/lzvexa 29/lzvexa 39", 3, 64); }

TEST(LzVexaRows, OptimalRowsPrintTheirSizes) {
  tempdir t;
  std::string abcd;
  for (int k = 0; k < 25; k++) abcd += "abcd";
  struct Case {
    const char *file;
    std::string data;
    const char *lz8, *lzb, *lzh;  // compressed sizes of "lzvexa 19", "lzvexa 29", "lzvexa 39"
  } cases[] = {
      {"one", "x", "6", "5", "77"},
      {"ten", "0123456789", "15", "14", "86"},
      {"letters", "abcdefghijklmnopqrst", "25", "25", "96"},
      {"run", std::string(36, 'a'), "26", "23", "129"},
      {"abcd", abcd, "29", "27", "164"},
  };
  std::vector<std::string> args = {"-i0", "-j0", "-elzvexa 19/lzvexa 29/lzvexa 39"};
  for (const Case &c : cases) {
    t.file(c.file, bytes(c.data));
    args.push_back(c.file);
  }
  result r = run(t, args);
  EXPECT_EQ(r.status, 0);
  for (const Case &c : cases)
    for (const char *row : {"lzvexa 19", "lzvexa 29", "lzvexa 39"}) {
      const char *want = row[7] == '1' ? c.lz8 : row[7] == '2' ? c.lzb : c.lzh;
      int seen = 0;
      for (const std::string &l : lines(r.out)) {
        if (l == "Sorted") break;
        auto f = fields(l);
        if (f.size() < 7 || f[6] != c.file || f[5].rfind(row, 0) != 0) continue;
        EXPECT_EQ(f[1].substr(f[1].find_first_not_of(' ')), want) << row << " " << c.file;
        seen++;
      }
      EXPECT_EQ(seen, 1) << row << " " << c.file;
    }
}

}  // namespace
