#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.h"
#include "fleetscan.h"
#include "window_index.h"

namespace {

Hit scanned(const uint8_t *lb, const uint8_t *cur) {
  Hit h{9, 9, 9};
  SearchIntoSlidingWindow(&h.t, &h.token, &h.L, lb, cur, cur, cur + 33);
  return h;
}

Hit indexed(WindowIndex *ix, const uint8_t *lb, const uint8_t *cur) {
  Hit h{9, 9, 9};
  WindowIndexSearch(ix, &h.t, &h.token, &h.L, lb, cur);
  return h;
}

const uint32_t kSize = 1100000;
const uint32_t kReach[4] = {4095, 262143, 1048575, 268435455};

// A needle planted at cur with an earlier copy d bytes back; len bytes are
// copied and the byte after them is made to differ.
struct Plant {
  const char *name;
  uint32_t d, len;
  int kind;  // 0 random bytes, 1 period 4 (sub-needle at 17), 2 one byte value (sub-needle at 19)
};

void plant(Bytes &b, uint32_t cur, const Plant &p, Rng &r) {
  for (uint32_t k = 0; k < 24; k++)
    b[cur + k] = p.kind == 0 ? (uint8_t)r.next() : p.kind == 1 ? (uint8_t)("wxyz"[k % 4]) : (uint8_t)'e';
  if (p.len < 24) b[cur + p.len] = (uint8_t)(b[cur + p.len - 1] + 1);
  memcpy(&b[cur - p.d], &b[cur], p.len);
  if (p.len < 24) b[cur - p.d + p.len] = (uint8_t)(b[cur + p.len] + 1);
}

TEST(TavolinWindowIndex, AgreesWithTheScanAtWindowEdges) {
  std::vector<Plant> plants;
  static const char *const kEdge[4] = {"Window4K", "Window256K", "Window1M", "Window256M"};
  for (int w = 0; w < 3; w++) {
    // Repeats just inside and just outside each window's reach.
    for (uint32_t len : {24u, 18u, 16u, 13u, 10u, 8u, 5u, 4u}) {
      plants.push_back({kEdge[w], kReach[w], len, 0});
      plants.push_back({kEdge[w + 1], kReach[w] + 1, len, 0});
    }
    // 24-byte needles whose sub-needle lies at the window's start (the
    // needle begins before it) and whose start keeps, or just misses, the
    // margin the substring search leaves at the window's start.
    for (int kind : {1, 2}) {
      uint32_t s = kind == 1 ? 17 : 19;
      for (uint32_t back : {kReach[w] + s, kReach[w] + 1, kReach[w], kReach[w] - 1, kReach[w] - 3, kReach[w] - 4,
                            kReach[w] - 5})
        plants.push_back({"sub-needle at the window start", back, 24, kind});
    }
  }
  struct Background {
    const char *name;
    Bytes data;
  } backgrounds[] = {
      {"random", random_bytes(kSize, 256, 61)},
      {"text", text_bytes(kSize, 62)},
  };
  for (Background &bg : backgrounds) {
    Bytes &b = bg.data;
    Rng r(63);
    std::vector<std::pair<uint32_t, bool>> curs;  // position, planted
    uint32_t cur = kReach[2] + 1000;
    for (const Plant &p : plants) {
      plant(b, cur, p, r);
      curs.push_back({cur, true});
      cur += 400;
    }
    // Periodic runs end where the needle begins: overlapping matches, and
    // sub-needles that would cross the window's end.
    for (uint32_t period = 1; period <= 26; period++) {
      for (uint32_t k = 0; k < 60; k++) b[cur - 60 + k] = (uint8_t)('A' + k % period);
      for (uint32_t k = 0; k < 24; k++) b[cur + k] = (uint8_t)('A' + (60 + k) % period);
      curs.push_back({cur, true});
      cur += 200;
    }
    ASSERT_LT(cur + 34, kSize);
    Rng pick(64);
    for (int k = 0; k < 60; k++) curs.push_back({kSize - 34 - pick.below(kSize / 2), false});
    std::sort(curs.begin(), curs.end());
    WindowIndex ix;
    ASSERT_TRUE(WindowIndexBuild(&ix, b.data(), kSize));
    for (const auto &at : curs) {
      uint32_t c = at.first;
      for (uint32_t p = c - 2; p <= c + 1; p++)
        ASSERT_EQ(indexed(&ix, b.data(), b.data() + p), scanned(b.data(), b.data() + p)) << bg.name << " at " << p;
      if (!at.second) continue;
      // Each of the 30 steps on its own at the planted needles.
      const uint8_t *cur = b.data() + c;
      for (const SearchStep &st : kSearchSteps) {
        const uint8_t *ws = c > kReach[st.window] ? cur - kReach[st.window] : b.data();
        ASSERT_EQ(WindowIndexFind(&ix, ws, cur, st.L), Fleetscan_Duskmire_BailOut(ws, cur, (uint32_t)(cur - ws), st.L))
            << bg.name << " at " << c << " L " << (int)st.L << " window " << (int)st.window;
      }
    }
    WindowIndexFree(&ix);
  }
}

TEST(TavolinWindowIndex, PlantedRepeatsGiveTheirWindow) {
  // In random data each planted repeat is found by the step its distance and
  // length call for; the plain scan agrees. A 24-byte needle of distinct
  // groups is not taken in the first 4 bytes of a window: at the very edge
  // of Window4K its first 16 bytes are, and at the edge of Window1M the next
  // window finds it.
  struct Case {
    uint32_t d, len;
    Hit expect;
  } cases[] = {
      {4095, 24, {2, (4095u << 4 & 0xFFFF) | 13, 16}},
      {4091, 24, {2, (4091u << 4 & 0xFFFF) | 4, 24}},
      {4096, 24, {3, (4096u << 4) | 8, 24}},
      {262143, 24, {3, (262143u << 4) | 8, 24}},
      {262144, 24, {3, (262144u << 4) | 8, 24}},
      {1048575, 24, {4, (1048575u << 4) | 12, 24}},
      {1048571, 24, {3, (1048571u << 4) | 8, 24}},
      {1048576, 24, {4, (1048576u << 4) | 12, 24}},
      {4095, 4, {2, (4095u << 4 & 0xFFFF) | 1, 4}},
      {4096, 4, {0, 0, 0}},
      {262143, 5, {3, (262143u << 4) | 2, 5}},
      {1048576, 5, {0, 0, 0}},
      {1048576, 6, {4, (1048576u << 4) | 3, 6}},
      {262144, 9, {3, (262144u << 4) | 6, 9}},
      {1048576, 18, {4, (1048576u << 4) | 15, 18}},
  };
  Bytes b = random_bytes(kSize, 256, 71);
  Rng r(72);
  uint32_t cur = kReach[2] + 2000;
  std::vector<uint32_t> curs;
  for (const Case &c : cases) {
    plant(b, cur, Plant{"", c.d, c.len, 0}, r);
    curs.push_back(cur);
    cur += 500;
  }
  WindowIndex ix;
  ASSERT_TRUE(WindowIndexBuild(&ix, b.data(), kSize));
  for (size_t k = 0; k < curs.size(); k++) {
    const uint8_t *at = b.data() + curs[k];
    EXPECT_EQ(indexed(&ix, b.data(), at), cases[k].expect) << cases[k].d << " " << cases[k].len;
    EXPECT_EQ(scanned(b.data(), at), cases[k].expect) << cases[k].d << " " << cases[k].len;
  }
  WindowIndexFree(&ix);
}

TEST(TavolinWindowIndex, PiecesReachBackAsFarAsTheWidestWindow) {
  // When memory is short the input is indexed in pieces: every position is
  // served by a piece that holds its widest window and the 34 bytes its
  // search reads, and each piece serves positions past the one before.
  const uint32_t M = 1u << 20;
  struct Case {
    const char *name;
    uint32_t n, span;
    int pieces;
  } cases[] = {
      {"whole input", 100 * M, 100 * M, 1},
      {"two pieces", 400 * M, 380 * M, 2},
      {"four pieces", 400 * M, 300 * M, 4},
      {"the limit in small pieces", 1711 * M, 272 * M + 64, 0},
      {"the limit in large pieces", 1711 * M, 900 * M, 3},
  };
  for (const Case &c : cases) {
    uint32_t j = 0, covered = 0, count = 0;
    while (covered < c.n) {
      uint32_t base, len, next;
      WindowIndexPiece(j, c.n, c.span, &base, &len, &next);
      count++;
      ASSERT_LE(len, c.span) << c.name;
      ASSERT_LE((uint64_t)base + len, c.n) << c.name;
      ASSERT_GT(next, j) << c.name;
      // The widest window of j lies inside the piece, and so do the bytes
      // read at the last position served.
      EXPECT_LE(base, j > kWindowReach[3] ? j - kWindowReach[3] : 0) << c.name;
      EXPECT_TRUE(next == c.n || (uint64_t)next + 34 <= (uint64_t)base + len) << c.name;
      covered = next;
      j = next;
    }
    if (c.pieces) EXPECT_EQ(count, (uint32_t)c.pieces) << c.name;
  }
}

}  // namespace
