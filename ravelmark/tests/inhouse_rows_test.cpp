// The in-house entropy rows through the codec table's dispatch: every row
// restores what it coded, on the kinds of input the benchmark meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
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
  bool decodes;   // VexaANXX has no decoder
  int *seg;       // the block-size setting the row reads, if any
  bool random;    // id 116 ends the process when its output passes its input
};

class InHouseRows : public ::testing::TestWithParam<Row> {
 protected:
  static void SetUpTestSuite() { beini(); }
};

TEST_P(InHouseRows, RoundTrip) {
  const Row row = GetParam();
  const int keep = row.seg ? *row.seg : 0;
  std::vector<int> sizes = {1, 2, 7, 4096, 12288};
  if (!row.seg) sizes = {0};
  for (int bs : sizes) {
    if (row.seg) *row.seg = bs;
    auto all = inputs();
    for (size_t k = 0; k < all.size(); k++) {
      if (!row.random && k == 2) continue;
      const auto &in = all[k];
      const int n = (int)in.size();
      std::vector<unsigned char> src(in);
      src.resize(n + kSlack);
      int cap = 12 * n + 8192;  // every tiny block of random bytes carries its states
      std::vector<unsigned char> out(cap + kSlack, 0);
      int c = codcomp(src.data(), n, out.data(), cap, row.id);
      if (n == 0 && row.id == 108) {
        EXPECT_EQ(c, 0);  // the raw copy of nothing
        continue;
      }
      ASSERT_GT(c, 0) << "id " << row.id << " n " << n << " bs " << bs;
      ASSERT_LE(c, cap);
      std::vector<unsigned char> dec(n + kSlack, 0x5a);
      coddecomp(out.data(), c, dec.data(), n, row.id);
      if (row.decodes) {
        EXPECT_TRUE(std::equal(in.begin(), in.end(), dec.begin())) << "id " << row.id << " n " << n << " bs " << bs;
        EXPECT_EQ(std::vector<unsigned char>(dec.begin() + n, dec.end()), std::vector<unsigned char>(kSlack, 0x5a))
            << "id " << row.id;
      } else {
        EXPECT_EQ(dec, std::vector<unsigned char>(n + kSlack, 0x5a)) << "id " << row.id;
      }
    }
  }
  if (row.seg) *row.seg = keep;
}

// A block whose stream does not fit its capacity fails; nothing is written past
// the capacity. VexaHF falls back to its raw copy while that fits.
TEST_P(InHouseRows, StaysWithinCapacity) {
  const Row row = GetParam();
  if (!row.decodes) return;
  std::string text;
  while (text.size() < 20000) text += "The quick brown fox jumps over the lazy dog, then naps; ";
  std::mt19937 rng(11);
  std::vector<unsigned char> rnd(20000);
  for (auto &b : rnd) b = (unsigned char)rng();
  const std::vector<unsigned char> ins[] = {std::vector<unsigned char>(text.begin(), text.end()), rnd};
  const unsigned char guard = 0xc3;
  for (const auto &in : ins) {
    if (!row.random && &in == &ins[1]) continue;
    const int n = (int)in.size();
    std::vector<unsigned char> src(in);
    std::vector<unsigned char> full(3 * n + 8192);
    const int c = codcomp(src.data(), n, full.data(), (int)full.size(), row.id);
    ASSERT_GT(c, 0) << "id " << row.id;
    for (int cap : {c + 4, c + 3, c, c - 1, c / 2, 16, 4, 0}) {
      std::vector<unsigned char> out((size_t)cap + 256 + 4, guard);
      int r = codcomp(src.data(), n, out.data(), cap, row.id);
      EXPECT_LE(r, cap) << "id " << row.id << " cap " << cap;
      if (cap >= c + 4) EXPECT_EQ(r, c) << "id " << row.id << " cap " << cap;  // a word past the stream is room enough
      EXPECT_EQ(std::vector<unsigned char>(out.begin() + cap, out.end()), std::vector<unsigned char>(260, guard))
          << "id " << row.id << " cap " << cap;
      if (r > 0) {
        std::vector<unsigned char> dec(n);
        coddecomp(out.data(), r, dec.data(), n, row.id);
        EXPECT_EQ(dec, in) << "id " << row.id << " cap " << cap;
      }
    }
  }
}

// The decoders are given the stored size: a stream alone in its heap block
// decodes, and one cut short fails (result 0) without reading past its block.
TEST_P(InHouseRows, DecodersStayInsideTheStoredSize) {
  const Row row = GetParam();
  if (!row.decodes || row.id == 129 || row.id == 131) return;  // the VexaANX family is tested on its own
  std::string text;
  while (text.size() < 20000) text += "The quick brown fox jumps over the lazy dog, then naps; ";
  const int n = (int)text.size();
  std::vector<unsigned char> src(text.begin(), text.end());
  std::vector<unsigned char> full(3 * n + 8192);
  const int c = codcomp(src.data(), n, full.data(), (int)full.size(), row.id);
  ASSERT_GT(c, 0) << "id " << row.id;
  ASSERT_LT(c, n) << "id " << row.id;
  for (int cut : {c, c - 13, c / 2, 7, 0}) {
    std::unique_ptr<unsigned char[]> in(new unsigned char[(size_t)cut + 1]);  // one byte, so 0 has a block
    std::memcpy(in.get(), full.data(), (size_t)cut);
    std::vector<unsigned char> dec((size_t)n);
    int r = coddecomp(in.get(), cut, dec.data(), n, row.id);
    if (cut == c) {
      EXPECT_EQ(r, n) << "id " << row.id;
      EXPECT_EQ(dec, src) << "id " << row.id;
    } else {
      EXPECT_EQ(r, 0) << "id " << row.id << " cut " << cut;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Entropy, InHouseRows,
                         ::testing::Values(Row{129, true, &seg_anx, true}, Row{130, false, &seg_anx, true},
                                           Row{131, true, &seg_anx, true}, Row{108, true, &seg_hufx, true},
                                           Row{111, true, nullptr, true}, Row{112, true, nullptr, true},
                                           Row{113, true, nullptr, true}, Row{114, true, nullptr, true},
                                           Row{116, true, nullptr, false}),
                         [](const auto &info) { return "id" + std::to_string(info.param.id); });

// The rowless stubs: 115 reports 31 and writes nothing, 117 gives no result (0),
// 118 fails; none of them touches either buffer.
TEST(InHouseStubs, WriteNothing) {
  struct Case {
    int id, comp;
  } cases[] = {{115, 31}, {117, 0}, {118, 0}};
  std::vector<unsigned char> in(300, 'q');
  for (const Case &c : cases) {
    std::vector<unsigned char> out(1000, 0xa5), dec(300, 0xa5);
    EXPECT_EQ(codcomp(in.data(), 300, out.data(), 1000, c.id), c.comp) << c.id;
    EXPECT_EQ(out, std::vector<unsigned char>(1000, 0xa5)) << c.id;
    coddecomp(out.data(), 31, dec.data(), 300, c.id);
    EXPECT_EQ(dec, std::vector<unsigned char>(300, 0xa5)) << c.id;
  }
}

}  // namespace
