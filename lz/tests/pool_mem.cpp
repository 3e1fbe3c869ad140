/*
 * Checks the pool by comparing returned addresses, block headers, the arena counts and the
 * process's own memory map with what a sequence of allocations and frees must leave. Arenas sit at
 * fixed addresses, so tests can predict exact pointers: the first element of an arena's first
 * block lies 16 bytes past the arena's start. The limit and the arena counts belong to the
 * process, not to one pool, so a test that changes the limit puts it back, and the fixture checks
 * the counts afterwards.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mem.h"
#include "pooltest.h"

namespace {

// The largest element: it fills a block alone, so a request of this size forces a new block.
const int blockcap = (int)(mpblocksize - sizeof(mpblock));
const int regionblocks = (int)(mpregionsize / mpblocksize);

char *hint(int arena) { return (char *)(mpbase + (uintptr_t)arena * mpregionsize); }

// Masking the low bits finds the block because blocks are aligned to their own size, a power of
// two.
char *blockstart(const void *e) { return (char *)((uintptr_t)e & ~(mpblocksize - 1)); }

const mpblock *header(const void *e) { return (const mpblock *)blockstart(e); }

// Whether /proc/self/maps shows a mapping that holds a (neighbours merge).
bool mapped(const void *a) {
  std::ifstream f("/proc/self/maps");
  std::string line;
  uintptr_t x = (uintptr_t)a;
  while (std::getline(f, line)) {
    unsigned long lo, hi;
    // The end address in a maps line is exclusive, hence x < hi.
    if (std::sscanf(line.c_str(), "%lx-%lx", &lo, &hi) == 2 && lo <= x && x < hi) return true;
  }
  return false;
}

class Pool : public PoolTest {};

TEST_F(Pool, RegionsMapInArenaOrderUntilNoneIsLeft) {
  // Every block of five regions is handed out; keep it to one page each.
  prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  long saved = mp_limit;
  // Raised to the size of all arenas together, so that running out of regions, not the limit, is
  // what refuses the last request.
  mp_limit = mparenas * (long)mpregionsize;
  // The start flags 0x88 have bits 3 and 7 set, which keeps arenas 3 and 7 out of the order.
  const int order[] = {0, 1, 2, 4, 5, 6};
  std::vector<void *> firsts;
  for (int k = 0; k < 6 * regionblocks; k++) {
    void *e = mpalloc(pool.get(), blockcap, 9);
    ASSERT_NE(e, nullptr) << "block " << k;
    if (k % regionblocks == 0) firsts.push_back(e);
  }
  ASSERT_EQ(firsts.size(), 6u);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(firsts[i], hint(order[i]) + sizeof(mpblock)) << "region " << i;
    EXPECT_TRUE(mapped(hint(order[i]))) << "arena " << order[i];
    EXPECT_EQ(arenanum[order[i]], regionblocks);
  }
  testing::internal::CaptureStderr();
  void *none = mpalloc(pool.get(), 8, 10);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Too many seg allocated\n");
  EXPECT_EQ(none, nullptr);
  // The lock was let go: a free and a new block still work.
  mpfree(pool.get(), firsts[2]);
  // The freed block is the only one available, so a different class must receive it, and its first
  // element has the same address as before.
  void *again = mpalloc(pool.get(), 8, 10);
  EXPECT_EQ(again, firsts[2]);
  mpdestroy(pool.get());
  for (int i = 0; i < 6; i++) EXPECT_FALSE(mapped(hint(order[i]))) << "arena " << order[i];
  mp_limit = saved;
}

// An 8-byte class fills up at 32765 elements: the last ends at 16 + 32765 * 8 = 262136, and one
// more would end at 262144, the block's very end. An element of blockcap bytes does end there, but
// as the only one in its block.
TEST_F(Pool, BlockHoldsElementsUpToItsLastByte) {
  struct Case {
    int size, perblock;
  } cases[] = {
      {8, 32765},  // the element that would end at the block's last byte goes to a new block
      {5, 32765},  // sizes round up to 8
      {1000, 262},
      {blockcap, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    unsigned cls = 20;
    char *first = (char *)mpalloc(pool.get(), c.size, cls);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, blockstart(first) + 16);
    EXPECT_EQ((uintptr_t)first % 8, 0u);
    for (int i = 1; i < c.perblock; i++) {
      char *e = (char *)mpalloc(pool.get(), c.size, cls);
      // The stride is the size rounded up to 8: elements of 5 bytes lie 8 apart, those of 1000
      // exactly 1000 apart.
      ASSERT_EQ(e, first + (long)i * ((c.size + 7) & ~7));
    }
    EXPECT_EQ(header(first)->live, (uint32_t)c.perblock);
    EXPECT_EQ(header(first)->cls, cls);
    char *next = (char *)mpalloc(pool.get(), c.size, cls);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(blockstart(next), blockstart(first));
    EXPECT_EQ(next, blockstart(next) + 16);
    EXPECT_EQ(pool->cls[cls].nblocks, 2);
    // Starting afresh keeps the next size out of class 20 blocks that were cut for this one.
    mpdestroy(pool.get());
    mpinit(pool.get());
  }
}

// The edges on both sides: one byte over a block's capacity, sizes of zero and below, and class
// 513 just past the last valid class, 512.
TEST_F(Pool, RefusesWhatNoBlockCanHold) {
  struct Case {
    int size;
    unsigned cls;
    bool ok;
  } cases[] = {
      {blockcap, 1, true}, {blockcap + 1, 1, false}, {1 << 30, 1, false}, {0, 1, false},
      {-8, 1, false},      {8, 512, true},           {8, 513, false},
  };
  for (const Case &c : cases) {
    void *e = mpalloc(pool.get(), c.size, c.cls);
    EXPECT_EQ(e != nullptr, c.ok) << c.size << " " << c.cls;
    if (e) mpfree(pool.get(), e);
  }
  mpfree(pool.get(), nullptr);
}

TEST_F(Pool, FreeListReusesNewestFirst) {
  void *a = mpalloc(pool.get(), 24, 3);
  void *b = mpalloc(pool.get(), 24, 3);
  void *c = mpalloc(pool.get(), 24, 3);
  mpfree(pool.get(), a);
  mpfree(pool.get(), c);
  // Only b is still in use. The free list now reads c, a, so the next two requests take c and then
  // a, and the third goes to untouched space right after c.
  EXPECT_EQ(header(b)->live, 1u);
  EXPECT_EQ(mpalloc(pool.get(), 24, 3), c);
  EXPECT_EQ(mpalloc(pool.get(), 24, 3), a);
  EXPECT_EQ(mpalloc(pool.get(), 24, 3), (char *)c + 24);
  EXPECT_EQ(header(b)->live, 4u);
}

TEST_F(Pool, EmptiedBlockLeavesTheFreeListAndGoesBack) {
  const int per = 32765;
  std::vector<char *> a(per);
  for (int i = 0; i < per; i++) a[i] = (char *)mpalloc(pool.get(), 8, 4);
  char *b0 = (char *)mpalloc(pool.get(), 8, 4);
  char *b1 = (char *)mpalloc(pool.get(), 8, 4);
  ASSERT_NE(blockstart(b0), blockstart(a[0]));
  mpfree(pool.get(), b1);
  // The last of these frees empties the first block while its other elements are still on the
  // class's free list. They must be unlinked before the block goes back, or a later request would
  // return memory the class no longer owns.
  for (int i = 0; i < per; i++) mpfree(pool.get(), a[i]);
  EXPECT_EQ(pool->cls[4].nblocks, 1);
  EXPECT_EQ(pool->cls[4].blocks, header(b0));
  EXPECT_EQ(arenanum[0], 1);
  // Only the element of the live block is left on the free list.
  EXPECT_EQ(mpalloc(pool.get(), 8, 4), b1);
  // The bump of the class was closed with the block, which the arena hands out again.
  char *e = (char *)mpalloc(pool.get(), 8, 4);
  EXPECT_EQ(e, a[0]);
  EXPECT_EQ(header(e)->live, 1u);
  EXPECT_EQ(pool->cls[4].nblocks, 2);
  EXPECT_EQ(arenanum[0], 2);
}

TEST_F(Pool, ClassCopyFollowsEveryBlock) {
  // Two blocks, so that freeing one leaves the region mapped and its block on
  // the arena free list, where the next class takes it.
  void *keep = mpalloc(pool.get(), 16, 2);
  void *e = mpalloc(pool.get(), 100, 7);
  ASSERT_NE(blockstart(e), blockstart(keep));
  EXPECT_EQ(mpclassof(keep), 2u);
  EXPECT_EQ(mpclassof(e), 7u);
  mpfree(pool.get(), e);
  void *f = mpalloc(pool.get(), 8, 300);
  ASSERT_EQ(blockstart(f), blockstart(e));
  // The block last served class 7, so a copy not rewritten on reuse would still say 7 here.
  EXPECT_EQ(mpclassof(f), 300u);
  EXPECT_EQ(mpclassof(f), header(f)->cls);
}

// The second round shows that an unmapped region can be mapped again at the same address.
TEST_F(Pool, LastBlockOfAnArenaUnmapsItsRegion) {
  for (int round = 0; round < 2; round++) {
    void *e = mpalloc(pool.get(), 100, 7);
    ASSERT_EQ(e, hint(0) + 16);
    EXPECT_TRUE(mapped(hint(0)));
    EXPECT_EQ(arenanum[0], 1);
    mpfree(pool.get(), e);
    EXPECT_FALSE(mapped(hint(0)));
    EXPECT_EQ(arenanum[0], 0);
  }
}

TEST_F(Pool, DestroyGivesEveryBlockBack) {
  std::unique_ptr<mpool> other(new mpool);
  mpinit(other.get());
  for (unsigned cls = 0; cls < 512; cls += 37)
    for (int i = 0; i < 3000; i++) ASSERT_NE(mpalloc(pool.get(), 8 + (int)cls, cls), nullptr);
  void *kept = mpalloc(other.get(), 16, 2);
  int held = 0;
  // Arenas held back by the start flags count -1 and must not lower the sum.
  for (int e = 0; e < mparenas; e++) held += arenanum[e] > 0 ? arenanum[e] : 0;
  // Classes 0, 37, ... 481 make 14, each with at least one block, and the other pool holds one
  // more.
  EXPECT_GT(held, 14);
  mpdestroy(pool.get());
  for (unsigned cls = 0; cls < 512; cls++) ASSERT_EQ(pool->cls[cls].nblocks, 0);
  // The other pool's block keeps its region mapped; the rest went to the free list.
  EXPECT_EQ(arenanum[0], 1);
  EXPECT_TRUE(mapped(hint(0)));
  mpdestroy(other.get());
  EXPECT_EQ(arenanum[0], 0);
  EXPECT_FALSE(mapped(hint(0)));
  (void)kept;
}

TEST_F(Pool, LimitStopsNewBlocks) {
  long saved = mp_limit;
  mp_limit = 2 * (long)mpblocksize;
  EXPECT_NE(mpalloc(pool.get(), 8, 1), nullptr);
  EXPECT_NE(mpalloc(pool.get(), 8, 2), nullptr);
  EXPECT_NE(mpalloc(pool.get(), 8, 2), nullptr);  // same block, no new one
  testing::internal::CaptureStderr();
  // Class 3 has no block yet and both allowed blocks belong to classes 1 and 2, so this needs a
  // third.
  void *e = mpalloc(pool.get(), 8, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Pool memory limit reached\n");
  EXPECT_EQ(e, nullptr);
  mp_limit = saved;
  EXPECT_NE(mpalloc(pool.get(), 8, 3), nullptr);
}

TEST(PoolStart, LimitLeavesRoomBesideThePool) {
  mpstart(0x88);
  long total = memavail();
  EXPECT_GT(total, 0);
  EXPECT_GE(mp_limit, total / 2);
  EXPECT_LT(mp_limit, total);
}

// The pool must fail rather than map over the page or leave the arena counted as used; once the
// page is gone, the same arena serves normally.
TEST_F(Pool, TakenAddressIsNeverReplaced) {
  // Something else already lives at the first arena's address.
  char *mine = (char *)mmap(hint(0), 4096, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  ASSERT_EQ(mine, hint(0));
  mine[0] = 42;
  testing::internal::CaptureStderr();
  void *e = mpalloc(pool.get(), 8, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "mmap failed\n");
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(mine[0], 42);
  EXPECT_EQ(arenanum[0], 0);
  munmap(mine, 4096);
  EXPECT_EQ(mpalloc(pool.get(), 8, 1), hint(0) + 16);
}

// Current address space in bytes, from a line given in kB; -1 when the line is absent.
long vmsize() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.compare(0, 7, "VmSize:") == 0) return std::stol(line.substr(7)) * 1024;
  return -1;
}

TEST_F(Pool, RefusedMappingFailsTheAllocation) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The address space limit cannot be undone once the hard limit is lowered, so it is set in a
  // child, which reports through its exit code and a pipe on stderr.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], 2);
    close(fds[0]);
    // Room for small allocations, none for a region.
    rlimit lim;
    lim.rlim_cur = lim.rlim_max = (rlim_t)vmsize() + (64 << 20);
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(3);
    void *e = mpalloc(pool.get(), 8, 1);
    // _exit skips the test framework's teardown and the flushing of buffers copied from the
    // parent.
    _exit(e == nullptr && arenanum[0] == 0 ? 0 : 1);
  }
  // While the parent holds a write end open, the read loop below would never see end of file.
  close(fds[1]);
  std::string err;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) err.append(buf, (size_t)n);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(err, "mmap failed\n");
}

}  // namespace
