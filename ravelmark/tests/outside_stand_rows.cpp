// Every codec row served by a stand-in layer, and the rowless ids of the same
// call forms, through standcomp/standdecomp: exact round trips, capacities
// honoured, damaged streams refused without leaving their buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "outstand.h"

namespace {

struct Row {
  int id;
  const char *name;
};

const Row kRows[] = {
    {142, "balz"}, {143, "balz x"}, {144, "bcm"}, {155, "brieflz"},
    {168, "bscst 3"}, {169, "bscst 4"}, {170, "bscst 5"}, {171, "bscst 6"}, {172, "bscst 7"}, {173, "bscst 8"},
    {174, "bsc coder 0"}, {175, "bsc 8"}, {176, "bsc 9"},
    {179, "crush"}, {180, "crush f"}, {181, "crush x"},
    {182, "density 1"}, {183, "density 2"}, {184, "density 3"}, {185, "doboz"},
    {186, "fastlz 1"}, {187, "fastlz 2"}, {188, "gipfeli"},
    {195, "lzg 1"}, {196, "lzg 2"}, {197, "lzg 3"}, {198, "lzg 4"}, {199, "lzg 5"},
    {200, "lzg 6"}, {201, "lzg 7"}, {202, "lzg 8"}, {203, "lzg 9"},
    {204, "lzham 0"}, {205, "lzham 1"}, {206, "lzham 2"}, {207, "lzham 3"}, {208, "lzham 4"}, {209, "lzham 9"},
    {244, "pithy 0"}, {245, "pithy 1"}, {246, "pithy 2"}, {247, "pithy 3"}, {248, "pithy 4"},
    {249, "pithy 5"}, {250, "pithy 6"}, {251, "pithy 7"}, {252, "pithy 8"}, {253, "pithy 9"},
    {257, "shrinker"}, {259, "snappy-c"},
    {286, "zling 0"}, {287, "zling 1"}, {288, "zling 2"}, {289, "zling 3"}, {290, "zling 4"},
    {294, "arith_static"}, {295, "FastAC"}, {296, "FastHF"}, {297, "fsc"},
    {137, "rans_static4c"}, {138, "rans_static4c o1"}, {139, "rans_static64c"}, {140, "rans_static64c o1"},
    {302, "subotin"}, {309, "zlibh"},
};

enum Kind { EMPTY, ONE, RANDOM, REPEAT, TEXT };
const char *kKindName[] = {"empty", "1-byte", "random", "repetitive", "text"};

uint32_t rnd(uint32_t *s) {
  *s ^= *s << 13;
  *s ^= *s >> 17;
  *s ^= *s << 5;
  return *s;
}

std::vector<uint8_t> input(Kind k) {
  std::vector<uint8_t> v;
  uint32_t s = 12345;
  switch (k) {
    case EMPTY: break;
    case ONE: v.push_back('x'); break;
    case RANDOM:
      for (int i = 0; i < 20000; i++) v.push_back((uint8_t)rnd(&s));
      break;
    case REPEAT:
      for (int i = 0; i < 70000; i++) v.push_back((uint8_t)("abcab"[i % 5]));
      break;
    case TEXT: {
      static const char *words[] = {"the ", "codec ", "table ", "holds ", "one ", "row ", "per ", "library, ",
                                    "and ", "every ", "block ", "is ", "framed.\n", "Compression ", "of ", "text "};
      while (v.size() < 40000) {
        const char *w = words[rnd(&s) % 16];
        v.insert(v.end(), w, w + strlen(w));
      }
      break;
    }
  }
  return v;
}

// Shrinker refuses blocks under 32 bytes and blocks that do not shrink;
// subotin is given the block length as its space. Empty blocks may give 0.
bool mayfail(int id, Kind k) {
  if (k == EMPTY) return true;
  if (id == 257 || id == 302) return k == ONE || k == RANDOM;
  return false;
}

// Room the decoder is given beyond the block.
size_t room(int id) { return id >= 182 && id <= 184 ? 1024 : 0; }

struct PerFile {
  explicit PerFile(size_t chunk) { EXPECT_EQ(standini(chunk), 1); }
  ~PerFile() { standexit(); }
};

// Compresses into a buffer of exactly cap bytes, so that an overrun shows.
int comp(const std::vector<uint8_t> &in, std::vector<uint8_t> *out, size_t cap, int id) {
  std::vector<uint8_t> src(in);
  src.reserve(1);
  out->assign(cap, 0);
  out->reserve(1);
  return standcomp(src.data(), (int)src.size(), out->data(), (int)cap, id);
}

int decomp(const std::vector<uint8_t> &stream, std::vector<uint8_t> *out, size_t n, int id) {
  std::vector<uint8_t> src(stream);
  src.reserve(1);
  out->assign(n + room(id), 0);
  out->reserve(1);
  return standdecomp(src.data(), (int)src.size(), out->data(), (int)n, id);
}

TEST(OutsideStandRows, RoundTrips) {
  for (const Row &row : kRows) {
    for (Kind k : {EMPTY, ONE, RANDOM, REPEAT, TEXT}) {
      SCOPED_TRACE(std::string(row.name) + " on " + kKindName[k]);
      std::vector<uint8_t> in = input(k), z, back;
      PerFile pf(in.size());
      size_t cap = in.size() + in.size() / 3 + 1024;
      int r = comp(in, &z, cap, row.id);
      if (r <= 0) {
        EXPECT_TRUE(mayfail(row.id, k)) << "result " << r;
        continue;
      }
      ASSERT_LE((size_t)r, cap);
      z.resize((size_t)r);
      EXPECT_EQ(decomp(z, &back, in.size(), row.id), (int)in.size());
      back.resize(in.size());
      EXPECT_TRUE(back == in);
      // Id 174 has no entropy stage, and order-0 coders reach about 54% on this text.
      if (row.id != 174 && k == REPEAT) EXPECT_LT((size_t)r, in.size() / 2);
      if (row.id != 174 && k == TEXT) EXPECT_LT((size_t)r, in.size() * 6 / 10);
    }
  }
}

// A capacity below the worst case either fits or fails; it is never overrun.
TEST(OutsideStandRows, SmallCapacityFailsCleanly) {
  std::vector<uint8_t> in = input(RANDOM), z;
  PerFile pf(in.size());
  for (const Row &row : kRows) {
    SCOPED_TRACE(row.name);
    for (size_t cap : {in.size() / 4, in.size() - 1}) EXPECT_LE(comp(in, &z, cap, row.id), 0);
  }
}

TEST(OutsideStandRows, DamagedStreamsFail) {
  std::vector<uint8_t> in = input(TEXT);
  PerFile pf(in.size());
  testing::internal::CaptureStderr();   // the subotin driver names what it refuses
  for (const Row &row : kRows) {
    SCOPED_TRACE(row.name);
    std::vector<uint8_t> z, back;
    int r = comp(in, &z, in.size() * 2, row.id);
    ASSERT_GT(r, 0);
    z.resize((size_t)r);
    std::vector<uint8_t> cut(z.begin(), z.begin() + r / 2);
    EXPECT_LT(decomp(cut, &back, in.size(), row.id), 0) << "truncated";
    EXPECT_LT(decomp({}, &back, in.size(), row.id), 0) << "empty stream";
    // Flipped bytes and garbage need not be detected, only survived.
    uint32_t s = 99;
    for (int t = 0; t < 8; t++) {
      std::vector<uint8_t> bad(z);
      bad[rnd(&s) % bad.size()] ^= (uint8_t)(1 + rnd(&s) % 255);
      decomp(bad, &back, in.size(), row.id);
    }
    std::vector<uint8_t> junk(z.size());
    for (auto &b : junk) b = (uint8_t)rnd(&s);
    decomp(junk, &back, in.size(), row.id);
  }
  testing::internal::GetCapturedStderr();
}

// The BriefLz work area is sized for the file's chunk; a larger block fails.
TEST(OutsideStandRows, BriefLzNeedsItsWorkArea) {
  std::vector<uint8_t> in = input(TEXT), z;
  {
    PerFile pf(1000);
    EXPECT_EQ(comp(in, &z, in.size() * 2, 155), 0);
  }
  EXPECT_EQ(comp(in, &z, in.size() * 2, 155), 0);  // no work area outside a file
}

TEST(OutsideStandRows, UnknownIdWritesNothing) {
  std::vector<uint8_t> in = input(TEXT), z;
  EXPECT_EQ(comp(in, &z, 100, 1000), 0);
  EXPECT_TRUE(std::all_of(z.begin(), z.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
