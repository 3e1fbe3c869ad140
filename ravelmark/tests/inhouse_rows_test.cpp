// The in-house entropy rows through the codec table's dispatch: every row
// restores what it coded, on the kinds of input the benchmark meets.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "anst.h"
#include "plugins.h"
#include "ravelmark.h"

namespace {

std::vector<std::vector<unsigned char>> inputs() {
  std::vector<std::vector<unsigned char>> v;
  v.push_back({});
  v.push_back({'x'});
  std::mt19937 rng(7);
  std::vector<unsigned char> rnd(50000);
  for (auto &b : rnd) b = (unsigned char)rng();
  v.push_back(rnd);
  v.push_back(std::vector<unsigned char>(40000, 'a'));
  std::string text;
  while (text.size() < 60000) text += "The quick brown fox jumps over the lazy dog, then naps; ";
  v.push_back(std::vector<unsigned char>(text.begin(), text.end()));
  return v;
}

// Room for the coded stream, and slack past the output as the engine gives it.
constexpr int kSlack = 4096;

struct Row {
  int id;
  bool decodes;  // VexaANXX has no decoder
};

class InHouseRows : public ::testing::TestWithParam<Row> {
 protected:
  static void SetUpTestSuite() { beini(); }
};

TEST_P(InHouseRows, RoundTrip) {
  const Row row = GetParam();
  for (int bs : {1, 2, 7, 4096, 12288}) {
    seg_anx = bs;
    for (const auto &in : inputs()) {
      const int n = (int)in.size();
      std::vector<unsigned char> src(in);
      src.resize(n + kSlack);
      int cap = 12 * n + 8192;  // every tiny block of random bytes carries its states
      std::vector<unsigned char> out(cap + kSlack, 0);
      int c = codcomp(src.data(), n, out.data(), cap, row.id);
      ASSERT_GT(c, 0) << "id " << row.id << " n " << n << " bs " << bs;
      ASSERT_LE(c, cap);
      std::vector<unsigned char> dec(n + kSlack, 0x5a);
      coddecomp(out.data(), c, dec.data(), n, row.id);
      if (row.decodes) {
        EXPECT_EQ(0, std::memcmp(dec.data(), src.data(), n)) << "id " << row.id << " n " << n << " bs " << bs;
      } else {
        EXPECT_EQ(dec, std::vector<unsigned char>(n + kSlack, 0x5a)) << "id " << row.id;
      }
    }
  }
  seg_anx = 12288;
}

INSTANTIATE_TEST_SUITE_P(Entropy, InHouseRows,
                         ::testing::Values(Row{129, true}, Row{130, false}, Row{131, true}),
                         [](const auto &info) { return "id" + std::to_string(info.param.id); });

}  // namespace
