#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mem.h"
#include "pooltest.h"
#include "trielz.h"

namespace {

typedef std::vector<unsigned char> bytes;

const unsigned char *node(trieref r) { return (const unsigned char *)(mpbase + (uintptr_t)r * 8); }

unsigned kind(trieref r) { return ((const mpblock *)((uintptr_t)node(r) & ~(mpblocksize - 1)))->cls; }

trieref tagof(trieref r) {
  trieref t;
  std::memcpy(&t, node(r), 4);
  return t;
}

trieref child(trieref r, int off) {
  trieref t;
  std::memcpy(&t, node(r) + off, 4);
  return t;
}

long liveelements(const mpool *pool) {
  long n = 0;
  for (const mpclass &c : pool->cls)
    for (const mpblock *b = c.blocks; b; b = b->next) n += b->live;
  return n;
}

int common(const unsigned char *a, const unsigned char *b, int cap) {
  int n = 0;
  while (n < cap && a[n] == b[n]) n++;
  return n;
}

class Trie : public PoolTest {
 protected:
  trieref root = 0;
  triecand cands[1025];
  int last = -1, depth = -1;
  void *insert(const bytes &b, int pos, int len) {
    return ctrieins(&root, b.data() + pos, len, (unsigned)pos, &depth, b.data(), cands, &last, pool.get());
  }
  // Inserts positions 1 to upto - 1 as the optimal parsers do.
  void fill(const bytes &b, int upto, int limit) {
    for (int p = 1; p < upto; p++) ASSERT_NE(insert(b, p, std::min(1024, limit - p)), nullptr) << p;
  }
};

bytes randombytes(size_t n, uint32_t seed, int range) {
  bytes b(n);
  for (auto &c : b) {
    seed = seed * 1103515245 + 12345;
    c = (unsigned char)((seed >> 16) % range);
  }
  return b;
}

bytes textbytes(size_t n) {
  static const char *words[] = {"#include", "<stdint.h>", "static", "inline", "int",   "unsigned", "const",
                                "char",     "return",     "struct", "typedef", "void", "(",        ");",
                                "{",        "}",          "\n",     "  ",      "size_t", "len",    "buf",
                                "#define",  "MAX_PATH",   "0x7f",   "if",      "else",   "for",    "while"};
  const size_t nw = sizeof words / sizeof *words;
  bytes b;
  uint32_t seed = 7;
  while (b.size() < n) {
    seed = seed * 1103515245 + 12345;
    const char *w = words[(seed >> 16) % nw];
    b.insert(b.end(), w, w + std::strlen(w));
    if (seed >> 30) b.push_back(' ');
  }
  b.resize(n);
  return b;
}

bytes periodicbytes(size_t n, size_t period) {
  bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = (unsigned char)("ravel-trie"[i % period]);
  return b;
}

TEST_F(Trie, CandidatesAgreeWithBruteForce) {
  struct Case {
    const char *name;
    bytes data;
  } cases[] = {
      {"random", randombytes(65536, 1, 256)},
      {"random4", randombytes(65536, 2, 4)},
      {"text", textbytes(65536)},
      {"period7", periodicbytes(65536, 7)},
      {"zeros", bytes(65536, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    mpdestroy(pool.get());
    mpinit(pool.get());
    const bytes &b = c.data;
    const int limit = (int)b.size() - 16;
    ASSERT_NE(ctrieini(&root, 0, pool.get()), nullptr);
    for (int p = 1; p < limit; p++) {
      const int len = std::min(1024, limit - p);
      const trieref roottag = tagof(root);
      ASSERT_NE(insert(b, p, len), nullptr) << p;
      ASSERT_GE(last, 0) << p;
      ASSERT_EQ(cands[0].pos | trieleaf, roottag) << p;
      for (int i = 0; i <= last; i++) {
        const triecand &k = cands[i];
        ASSERT_GE(k.pos, 0) << p;
        ASSERT_LT(k.pos, p) << p;
        ASSERT_GE(common(&b[p], &b[k.pos], k.len), k.len) << p << " cand " << i;
        if (i) {
          ASSERT_GT(k.len, cands[i - 1].len) << p;
          ASSERT_LT(k.pos, cands[i - 1].pos) << p;
        }
      }
      if (p % 61 && p < limit - 1100) continue;
      int best = 0;
      for (int q = p - 1; q >= 0 && best < len; q--) best = std::max(best, common(&b[p], &b[q], len));
      const triecand &k = cands[last];
      const int got = k.len + common(&b[p + k.len], &b[k.pos + k.len], len - k.len);
      // A string that runs out at a node boundary stops above the child that
      // holds its longest match; the child proves a match of the whole string.
      // Here that happens only to the short strings of the last positions.
      if (got != best) {
        ASSERT_LT(len, 1024) << p;
        ASSERT_EQ(depth, len) << p;
        ASSERT_EQ(best, len) << p;
      }
    }
  }
}

TEST_F(Trie, FirstCandidateIsTheRootWithThePreviousPosition) {
  // Each position starts with a byte unlike the one before, so the previous
  // position shows at the root only, with length 0.
  bytes b = randombytes(4096, 5, 200);
  for (size_t i = 1; i < b.size(); i++)
    if (b[i] == b[i - 1]) b[i] ^= 1;
  ASSERT_NE(ctrieini(&root, 0, pool.get()), nullptr);
  EXPECT_EQ(kind(root), 256u);
  for (int p = 1; p < 2000; p++) {
    ASSERT_NE(insert(b, p, 1024), nullptr);
    ASSERT_EQ(cands[0].len, 0) << p;
    ASSERT_EQ(cands[0].pos, p - 1) << p;
  }
}

TEST_F(Trie, NodeNamingThePreviousCandidateLengthensIt) {
  struct Case {
    const char *text;
    int pos;
    std::vector<triecand> want;
  } cases[] = {
      // Position 1 passed the root and the run below it: one candidate, the longer.
      {"aaab", 2, {{1, 1}}},
      // Position 0 shows below a root that names position 4.
      {"abcdXabcdY", 5, {{0, 4}, {1, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    mpdestroy(pool.get());
    mpinit(pool.get());
    std::string s = c.text + std::string(40, '-');
    bytes b(s.begin(), s.end());
    ASSERT_NE(ctrieini(&root, 0, pool.get()), nullptr);
    for (int p = 1; p <= c.pos; p++) ASSERT_NE(insert(b, p, 30), nullptr);
    ASSERT_EQ(last + 1, (int)c.want.size());
    for (int i = 0; i <= last; i++) {
      EXPECT_EQ(cands[i].len, c.want[i].len) << i;
      EXPECT_EQ(cands[i].pos, c.want[i].pos) << i;
    }
  }
}

TEST_F(Trie, NodeKindsGrowWithTheirChildren) {
  // Position p starts with byte p, so every insert adds a child to the root.
  bytes b(256 + 1100);
  for (int i = 0; i < 256; i++) b[i] = (unsigned char)i;
  ASSERT_NE(ctrieini(&root, 0, pool.get()), nullptr);
  struct Case {
    int pos;
    unsigned cls;
    unsigned tag;
    int depth;
  } cases[] = {
      {1, 1, 1, 0},  // a binary node replaces the one-byte run
      {2, 2, 2, 1},       {31, 31, 31, 1},  // list nodes
      {32, 32, 32, 1},    // the 33rd child makes a bitmap node
      {33, 33, 33, 1},    {100, 100, 100, 1}, {245, 245, 245, 1},
      {246, 254, 246, 1},  // the 247th child makes a full node
      {247, 254, 246, 1},  // whose tag then stays
      {255, 254, 246, 1},
  };
  int p = 1;
  for (const Case &c : cases) {
    for (; p <= c.pos; p++) ASSERT_NE(insert(b, p, 1024), nullptr) << p;
    EXPECT_EQ(kind(root), c.cls) << c.pos;
    EXPECT_EQ(tagof(root), c.tag | trieleaf) << c.pos;
    EXPECT_EQ(depth, c.depth) << c.pos;
  }
  // Every child stays reachable: each position's string leads back to itself.
  for (int q = 0; q < 256; q++) {
    ASSERT_NE(insert(b, q, 2), nullptr);
    EXPECT_EQ(cands[last].len, 1) << q;
    EXPECT_EQ(cands[last].pos, q) << q;
  }
}

TEST_F(Trie, LeafGivesWayAfter256EqualBytes) {
  struct Case {
    int copy;  // bytes copied from position 10 to position 700
    bool replaced;
  } cases[] = {{600, true}, {258, true}, {200, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.copy);
    mpdestroy(pool.get());
    mpinit(pool.get());
    bytes b = randombytes(3000, 9, 256);
    std::memcpy(&b[700], &b[10], c.copy);
    ASSERT_NE(ctrieini(&root, 0, pool.get()), nullptr);
    fill(b, 700, 2984);
    long before = liveelements(pool.get());
    ASSERT_NE(insert(b, 700, 1024), nullptr);
    EXPECT_EQ(cands[last].pos, 10);
    EXPECT_EQ(liveelements(pool.get()) == before, c.replaced);
    // A third copy finds the newer position only when the leaf was replaced.
    std::memcpy(&b[1400], &b[10], 600);
    fill(b, 1400, 2984);
    for (int p = 701; p < 1400; p++) ASSERT_NE(insert(b, p, 1024), nullptr);
    ASSERT_NE(insert(b, 1400, 1024), nullptr);
    EXPECT_EQ(cands[last].pos, c.replaced ? 700 : 10);
  }
}

TEST_F(Trie, StringEndingInsideARunSplitsIt) {
  struct Case {
    char next;     // the byte after the short string
    bool twice;    // the new binary node holds the run's byte twice
  } cases[] = {{'D', true}, {'x', false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.next);
    mpdestroy(pool.get());
    mpinit(pool.get());
    std::string s = "ABCDEFGH1ABCDEFGH2ABC";
    s += c.next;
    s += "ABCDEFGH3";
    s += std::string(40, '-');
    bytes b(s.begin(), s.end());
    ASSERT_NE(ctrieini(&root, 0, pool.get()), nullptr);
    ASSERT_NE(insert(b, 9, 30), nullptr);  // one-byte root run, then a 7-byte run
    trieref run = child(root, 4);
    ASSERT_EQ(kind(root), 256u);
    ASSERT_EQ(kind(run), 255u + 7);
    ASSERT_NE(insert(b, 18, 3), nullptr);  // "ABC" ends two bytes into the run
    EXPECT_EQ(depth, 3);
    trieref head = child(root, 4);
    ASSERT_EQ(kind(head), 255u + 2);
    EXPECT_EQ(tagof(head), 18 | trieleaf);
    trieref bin = child(head, 4);
    ASSERT_EQ(kind(bin), 1u);
    const unsigned char *n = node(bin);
    trieref r0 = child(bin, 6), r1 = child(bin, 10);
    if (c.twice) {
      EXPECT_EQ(n[4], 'D');
      EXPECT_EQ(n[5], 'D');
      EXPECT_EQ(r0, 18 | trieleaf);
      ASSERT_LT(r1, trieleaf);
      EXPECT_EQ(kind(r1), 255u + 4);  // "EFGH" keeps the old tag
      EXPECT_EQ(tagof(r1), 9 | trieleaf);
    } else {
      EXPECT_EQ(n[4], 'D');
      EXPECT_EQ(n[5], 'x');
      EXPECT_EQ(r1, 18 | trieleaf);
      EXPECT_EQ(kind(r0), 255u + 4);
    }
    // The next copy of "ABCD" goes under the newer position.
    ASSERT_NE(insert(b, 22, 30), nullptr);
    EXPECT_EQ(cands[last].pos, c.twice ? 18 : 9);
  }
}

TEST_F(Trie, FailedAllocationFailsTheInsert) {
  bytes b = textbytes(8192);
  ASSERT_NE(ctrieini(&root, 0, pool.get()), nullptr);
  long saved = mp_limit;
  mp_limit = 3 * (long)mpblocksize;
  testing::internal::CaptureStderr();
  void *r = nullptr;
  int p = 1;
  for (; p < 8000; p++)
    if (!(r = insert(b, p, 1024))) break;
  std::string err = testing::internal::GetCapturedStderr();
  mp_limit = saved;
  EXPECT_EQ(r, nullptr);
  EXPECT_LT(p, 8000);
  EXPECT_EQ(err, "Pool memory limit reached\n");
  EXPECT_EQ(insert(b, p + 1, 0), (void *)&root);
  EXPECT_EQ(last, -1);
}

TEST_F(Trie, NodesBeyondReachFailTheInsert) {
  // Only arena 0 and arena 6, whose nodes a reference cannot name.
  mpstart(0xBE);
  void *slot = ctrieini(&root, 0, pool.get());
  EXPECT_EQ(slot, (void *)(node(root) + 4));
  EXPECT_EQ(arenanum[0], 1);
  // Take every other block of arena 0.
  std::unique_ptr<mpool> filler(new mpool);
  mpinit(filler.get());
  for (uintptr_t k = 1; k < mpregionsize / mpblocksize; k++)
    ASSERT_NE(mpalloc(filler.get(), (int)(mpblocksize - sizeof(mpblock)), 9), nullptr);
  bytes b = randombytes(100, 3, 256);
  EXPECT_EQ(insert(b, 1, 50), nullptr);
  EXPECT_EQ(arenanum[6], 0);
  // With arena 0 full even the root lands out of reach.
  mpdestroy(pool.get());
  mpinit(pool.get());
  ASSERT_NE(mpalloc(filler.get(), 8, 10), nullptr);
  EXPECT_EQ(ctrieini(&root, 0, pool.get()), nullptr);
  EXPECT_EQ(arenanum[6], 0);
  mpdestroy(filler.get());
  mpdestroy(pool.get());
  mpstart(0x88);
}

TEST_F(Trie, PositionsStayBelowTheLeafRange) {
  bytes b(64, 'a');
  ASSERT_NE(ctrieini(&root, 0, pool.get()), nullptr);
  EXPECT_EQ(ctrieins(&root, b.data(), 8, trieposmax, &depth, b.data(), cands, &last, pool.get()), nullptr);
  trieref r;
  EXPECT_EQ(ctrieini(&r, (int)trieposmax, pool.get()), nullptr);
}

}  // namespace
