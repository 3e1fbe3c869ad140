// Insert speed and pool use of the trie on real files, run by hand:
//   TRIE_BENCH_FILES=a:b lz_tests --gtest_also_run_disabled_tests --gtest_filter='*TrieBench*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mem.h"
#include "trielz.h"

namespace {

// The disabled prefix keeps this out of normal runs; even when asked for, it skips without a file
// list.
TEST(TrieBench, DISABLED_InsertsPerSecondAndPoolBytes) {
  const char *list = std::getenv("TRIE_BENCH_FILES");
  if (!list) GTEST_SKIP() << "TRIE_BENCH_FILES not set";
  mpstart(0x88);
  std::stringstream names(list);
  std::string name;
  while (std::getline(names, name, ':')) {
    std::ifstream f(name, std::ios::binary);
    ASSERT_TRUE(f) << name;
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    b.resize(b.size() + 16);
    const unsigned char *in = b.data();
    // n is the file's length without the 16 bytes of padding just added; the strings inserted stop
    // 16 bytes before the file's end.
    const int n = (int)b.size() - 16, limit = n - 16;
    std::unique_ptr<mpool> pool(new mpool);
    // Candidates come at growing depths from 0 to below the string length, so a string of 1024
    // bytes yields at most 1024.
    std::unique_ptr<triecand[]> cands(new triecand[1025]);
    mpinit(pool.get());
    trieref root;
    int depth, last;
    long ncands = 0;
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_NE(ctrieini(&root, 0, pool.get()), nullptr);
    for (int p = 1; p < limit; p++) {
      // Strings shorten near the end: with limit 5000, position 4500 gets 500 bytes.
      int len = limit - p < 1024 ? limit - p : 1024;
      ASSERT_NE(ctrieins(&root, in + p, len, (unsigned)p, &depth, in, cands.get(), &last, pool.get()), nullptr);
      // last is an index, so the count is one more.
      ncands += last + 1;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    long blocks = 0, used = 0;
    for (const mpclass &c : pool->cls) {
      blocks += c.nblocks;
      // Live elements times their size leaves out headers, freed elements and unused block tails,
      // which the block total includes.
      for (const mpblock *bl = c.blocks; bl; bl = bl->next) used += (long)bl->live * c.esize;
    }
    // Position 0 came with the root, so the loop inserted 1 to limit - 1.
    long inserts = limit - 1;
    std::printf("%s: %d bytes, %.2f M inserts/s, %.1f pool bytes/position (%.1f in live nodes), %.2f candidates/insert\n",
                name.c_str(), n, inserts / secs / 1e6, (double)blocks * mpblocksize / inserts, (double)used / inserts,
                (double)ncands / inserts);
    mpdestroy(pool.get());
  }
}

}  // namespace
