// The LzVexa rows through the built program: every file comes back byte for
// byte under the default verification, whatever the block size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_testutil.h"

using namespace coretest;

namespace {

// Builds exactly n bytes of code-like text; the same n and seed give the same bytes, and the last
// token is cut wherever n falls.
std::vector<unsigned char> words(size_t n, uint32_t seed) {
  static const char *w[] = {"static ", "int ", "return ", "(void) ", "{\n", "}\n", "char *", "size_t ", "n; "};
  std::string s;
  while (s.size() < n) {
    seed = seed * 1103515245u + 12345u;
    // The modulus must equal the number of entries in w. The index comes from the upper bits
    // because the low bits of this kind of generator repeat after a short cycle.
    s += w[(seed >> 16) % 9];
  }
  return std::vector<unsigned char>(s.begin(), s.begin() + (ptrdiff_t)n);
}

struct benchrun {
  int status;
  size_t lines;
  bool error;
};

benchrun bench(const tempdir &t, const char *rows, std::vector<std::string> args,
               const std::vector<std::string> &files) {
  // run() quotes each argument, so the spaces inside the row names reach the program as part of
  // one -e option.
  args.insert(args.end(), {"-i0", "-j0", std::string("-e") + rows});
  args.insert(args.end(), files.begin(), files.end());
  result r = run(t, args);
  benchrun out{r.status, 0, r.out.find("ERROR") != std::string::npos};
  for (const std::string &l : lines(r.out)) {
    // Counting stops at this heading, so a result listed again below it cannot inflate the total.
    if (l == "Sorted") break;
    if (fields(l).size() >= 7 && l.find("lzvexa ") != std::string::npos) out.lines++;
  }
  return out;
}

// Writes every input once, then runs all the rows over all the files for each block size. The
// small files cover each length from 1 to maxsmall twice, once as noise and once as text.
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
    // The length 3000 + period keeps many repeats at every match distance from 1 to 20; period 1
    // is a run of one byte.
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
    benchrun r = bench(t, rows, c.opts, files);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error);
    // Every row must print one line per file. With maxsmall 64 there are 128 + 20 + 3 = 151 files,
    // so four rows need 604 lines; a row that is skipped fails here even when the program exits
    // with 0.
    EXPECT_EQ(r.lines, nrows * files.size());
  }
  // One byte past a 64 KiB block: the last block holds a single byte.
  add("edge", words(65537, 9));
  benchrun r = bench(t, rows, {"-b64K"}, {"edge"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.lines, nrows);
}

TEST(LzVexaRows, LevelZeroRowsVerify) { rowsverify("lzvexa 10/lzvexa 10.1/lzvexa 20/lzvexa 20.1", 4, 64); }

TEST(LzVexaRows, LevelZeroLzhRowsVerify) { rowsverify("lzvexa 30/lzvexa 30.1", 2, 100); }

TEST(LzVexaRows, OptimalRowsVerify) { rowsverify("lzvexa 19/lzvexa 29/lzvexa 39", 3, 64); }

// Pins the exact printed sizes, so a change to the coded format or to the parser's choices shows
// up even if the data still round-trips.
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
      // Index 7 is the first digit after "lzvexa ", so "lzvexa 29" selects lzb.
      const char *want = row[7] == '1' ? c.lz8 : row[7] == '2' ? c.lzb : c.lzh;
      int seen = 0;
      for (const std::string &l : lines(r.out)) {
        if (l == "Sorted") break;
        auto f = fields(l);
        if (f.size() < 7 || f[6] != c.file || f[5].rfind(row, 0) != 0) continue;
        // The size column may be padded on the left, so the spaces are dropped before comparing.
        EXPECT_EQ(f[1].substr(f[1].find_first_not_of(' ')), want) << row << " " << c.file;
        seen++;
      }
      // Without this count, a missing line would pass unnoticed, since the size check above would
      // never run.
      EXPECT_EQ(seen, 1) << row << " " << c.file;
    }
}

}  // namespace
