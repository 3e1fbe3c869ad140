// The optimal parser core with a plain test format: window lengths, long
// matches taken whole, the tie rules, and the tokens it hands to the writer.
#include <gtest/gtest.h>

#include <vector>

#include "lzhcx.h"
#include "lzopt_.h"
#include "opt_inputs.h"
#include "pooltest.h"

namespace {

struct ptok {
  long a, s;
  uint32_t len;
  int32_t off;
};

// Every token costs 3 plus a byte per 16 of length; literals cost 1.
struct plainfmt {
  struct state {
    uint32_t last;
  };
  static constexpr int K = 16, mmin = 4;
  static constexpr bool litruns = true;
  const unsigned char *in;
  std::vector<std::pair<long, int>> windows;  // base, n
  std::vector<long> scanned;
  std::vector<std::pair<long, uint32_t>> tried;  // position, length
  std::vector<ptok> toks;
  long enda = -1, ende = -1;

  state carried() const { return state{1}; }
  void winstart(long base, int n) { windows.push_back({base, n}); }
  int32_t litprice(const unsigned char *p) {
    scanned.push_back(p - in);
    return 1;
  }
  template <class C>
  int repeats(C &, const optpos &) const {
    return mmin;
  }
  bool candok(uint32_t, int *) const { return true; }
  static state push(const state &, uint32_t off) { return state{off}; }
  int32_t costfix(const state &, uint32_t, uint32_t, int32_t) const { return 3; }
  int32_t costlen(const state &, uint32_t, uint32_t, uint32_t l, int32_t) {
    tried.push_back({scanned.back(), l});
    return (int32_t)(l / 16);
  }
  void emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off) {
    toks.push_back({a - in, s - in, len, off});
  }
  int end(const unsigned char *a, const unsigned char *e) {
    enda = a - in;
    ende = e - in;
    return 1;
  }
};

class OptCore : public OptTest {
 protected:
  // Replays the tokens over the input: each one's source must match.
  static void replay(const plainfmt &f, const bytes &in) {
    long anchor = 0;
    for (const ptok &t : f.toks) {
      ASSERT_EQ(t.a, anchor);
      ASSERT_GE(t.s, t.a);
      ASSERT_GT(t.off, 0);
      ASSERT_LE(t.off, t.s);
      for (uint32_t k = 0; k < t.len; k++) ASSERT_EQ(in[t.s + k], in[t.s - t.off + k]) << t.s << " " << k;
      anchor = t.s + t.len;
    }
    EXPECT_EQ(f.enda, anchor);
  }
};

TEST_F(OptCore, WindowsDoubleFrom512To8192) {
  bytes in = textbytes(60000);
  plainfmt f;
  f.in = in.data();
  ASSERT_EQ(optparse(&f, in.data(), (uint32_t)in.size()), 1);
  const int want[] = {512, 1024, 2048, 4096, 8192, 8192, 8192};
  ASSERT_GE(f.windows.size(), 7u);
  for (int k = 0; k < 7; k++) EXPECT_EQ(f.windows[k].second, want[k]) << "window " << k;
  EXPECT_EQ(f.windows[0].first, 0);
  // Each window starts at the end of its predecessor's scan or past the last token.
  for (size_t k = 1; k < f.windows.size(); k++)
    EXPECT_GE(f.windows[k].first, f.windows[k - 1].first + f.windows[k - 1].second);
  EXPECT_EQ(f.ende, (long)in.size() - 16);
  replay(f, in);
}

TEST_F(OptCore, ShortInputsGoStraightToTheEnd) {
  for (size_t n : {1, 2, 15, 16}) {
    bytes in = randombytes(n, (uint32_t)n);
    plainfmt f;
    f.in = in.data();
    ASSERT_EQ(optparse(&f, in.data(), (uint32_t)in.size()), 1);
    EXPECT_TRUE(f.windows.empty()) << n;
    EXPECT_TRUE(f.toks.empty()) << n;
    EXPECT_EQ(f.enda, 0) << n;
    EXPECT_EQ(f.ende, 0) << n;
  }
}

TEST_F(OptCore, LongMatchIsTakenWholeAndSkipped) {
  struct Case {
    long at, len;  // a copy of the first len bytes at position at
    long landing;  // the node the scan jumps to: the match's end, or the window's last node
    long nextbase; // base of the window after the match's, or -1
  } cases[] = {
      {600, 600, 1200, -1},
      {1500, 1200, 1535, 2700},  // runs past the second window's last node
  };
  for (const Case &c : cases) {
    bytes in = randombytes((size_t)c.at, 1);
    in.insert(in.end(), in.begin(), in.begin() + c.len);
    bytes more = randombytes(400, 2);
    in.insert(in.end(), more.begin(), more.end());
    plainfmt f;
    f.in = in.data();
    ASSERT_EQ(optparse(&f, in.data(), (uint32_t)in.size()), 1);
    replay(f, in);
    const ptok *big = nullptr;
    for (const ptok &t : f.toks)
      if (t.off == c.at) big = &t;
    ASSERT_NE(big, nullptr) << c.at;
    EXPECT_EQ(big->s, c.at);
    EXPECT_EQ(big->len, (uint32_t)c.len);
    // At the match's start only its full length was tried above prunelen, and
    // the positions it covers were never scanned, but for the landing node.
    int full = 0;
    for (const auto &t : f.tried)
      if (t.first == c.at) {
        EXPECT_TRUE(t.second == (uint32_t)c.len || t.second <= 512) << t.second;
        full += t.second == (uint32_t)c.len;
      }
    EXPECT_EQ(full, 1);
    bool landed = false;
    for (long p : f.scanned) {
      EXPECT_FALSE(p > c.at && p < c.landing) << p;
      landed |= p == c.landing;
    }
    EXPECT_TRUE(landed) << c.landing;
    if (c.nextbase >= 0) {
      bool found = false;
      for (const auto &w : f.windows) found |= w.first == c.nextbase;
      EXPECT_TRUE(found) << c.nextbase;
    }
  }
}

TEST_F(OptCore, EqualCostKeepsTheNearerCandidate) {
  // "wxyz" at 0, 16 and 32: at 32 both earlier copies match 4 bytes at the
  // same cost, and the nearer one (offset 16) is kept.
  bytes in = frombytes("wxyz1234567890ABwxyzCDEFGHIJKLMNwxyzOPQRSTUVWXYZ!@#$%^&*()_+");
  plainfmt f;
  f.in = in.data();
  ASSERT_EQ(optparse(&f, in.data(), (uint32_t)in.size()), 1);
  replay(f, in);
  ASSERT_EQ(f.toks.size(), 2u);
  EXPECT_EQ(f.toks[0].s, 16);
  EXPECT_EQ(f.toks[0].off, 16);
  EXPECT_EQ(f.toks[1].s, 32);
  EXPECT_EQ(f.toks[1].off, 16);
}

// The same with every literal priced and relaxed on its own.
struct plainlits : plainfmt {
  static constexpr bool litruns = false;
  int32_t litcost(const state &, const unsigned char *) const { return 1; }
  state litstate(const state &s, const unsigned char *) const { return s; }
};

TEST_F(OptCore, LiteralsOneByOneTileTheBlock) {
  for (const named &c : roundtripinputs()) {
    plainlits f;
    f.in = c.in.data();
    ASSERT_EQ(optparse(&f, c.in.data(), (uint32_t)c.in.size()), 1);
    // Every byte is a literal or inside a match, in order.
    long at = 0;
    for (const ptok &t : f.toks) {
      ASSERT_EQ(t.s, at) << c.what;
      if (t.off == 0) {
        ASSERT_EQ(t.len, 1u) << c.what;
      } else {
        ASSERT_GT(t.s, 0) << c.what;
        ASSERT_GT(t.off, 0) << c.what;
        ASSERT_LE(t.off, t.s) << c.what;
        for (uint32_t k = 0; k < t.len; k++) ASSERT_EQ(c.in[t.s + k], c.in[t.s - t.off + k]) << c.what;
      }
      at = t.s + t.len;
    }
    EXPECT_EQ(at, c.in.size() > 16 ? (long)c.in.size() - 16 : 0) << c.what;
    EXPECT_EQ(f.enda, at) << c.what;
  }
}

// The lzh format with its emitted tokens recorded.
struct lzhrec : lzhopt {
  std::vector<ptok> toks;
  void emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off) {
    toks.push_back({a - in, s - in, len, off});
    lzhopt::emit(a, s, len, off);
  }
};

std::vector<ptok> lzhtokens(const bytes &in) {
  bytes out(in.size() * 2 + 65536);
  lzhwriter wr;
  EXPECT_EQ(lzhwini(&wr, in.data(), (uint32_t)in.size(), out.data(), (uint32_t)out.size(), 2, 512), 0);
  lzhrec f;
  f.init(in.data(), (uint32_t)in.size(), &wr);
  EXPECT_GT(optparse(&f, in.data(), (uint32_t)in.size()), 0);
  return f.toks;
}

TEST_F(OptCore, RepeatsWinTiesAndTheLastTriedWins) {
  // At the start all four recent offsets are 1: a run of one byte is coded
  // with the fourth of them.
  bytes in(100, 'a');
  std::vector<ptok> t = lzhtokens(in);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0].s, 1);
  EXPECT_EQ(t[0].off, -4);
}

TEST_F(OptCore, LzhUsesItsRecentOffsets) {
  bytes in = recordbytes(100000);
  int reps[4] = {}, explicitoffs = 0;
  for (const ptok &t : lzhtokens(in)) {
    if (t.off < 0) reps[-1 - t.off]++;
    else explicitoffs++;
  }
  EXPECT_GT(explicitoffs, 0);
  for (int k = 0; k < 4; k++) EXPECT_GT(reps[k], 0) << "recent offset " << k;
}

}  // namespace
