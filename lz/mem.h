#pragma once
// Size-class memory pool of the trie nodes: large regions reserved at fixed
// addresses, cut into blocks that each serve one class of one pool.
#include <cstdint>

// Regions sit at fixed addresses so that a node can be named by a 32-bit
// offset from the base. AddressSanitizer keeps the low range for its shadow.
#if defined(__SANITIZE_ADDRESS__)
#define MP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)  // clang's way of saying it
#define MP_ASAN 1
#endif
#endif
#if defined(MP_ASAN)
constexpr uintptr_t mpbase = 0x200000000000;
#else
constexpr uintptr_t mpbase = 0x800000000;
#endif
constexpr uintptr_t mpblocksize = 0x40000;
constexpr uintptr_t mpregionsize = 0x100000000;
constexpr int mparenas = 8;
constexpr int mpclasses = 513;

// Header at the start of every block; the elements follow it.
struct mpblock {
  mpblock *next;
  uint32_t cls;
  uint32_t live;
};

struct mpclass {
  mpblock *blocks;  // blocks of this class, newest first
  void *freelist;   // freed elements; each holds the next in its first 8 bytes
  char *bump;       // next unused byte of the current block
  char *end;        // end of the current block
  int esize, nblocks, nalloc, nfree;
};

// One per encoder call; all zero is an empty pool.
struct mpool {
  mpclass cls[mpclasses];
};

// A copy of every block header's class, one entry per block of the regions:
// the headers all fall in the same cache sets, this table does not.
constexpr uintptr_t mpblocks = (uintptr_t)mparenas * (mpregionsize / mpblocksize);
extern uint16_t mpblockcls[mpblocks];
// The class of the block that holds e (an element of a pool).
inline unsigned mpclassof(const void *e) { return mpblockcls[((uintptr_t)e - mpbase) / mpblocksize]; }

// Blocks handed out per arena; -1 marks a withheld arena.
extern int arenanum[mparenas];
// Bytes of blocks that all pools together may hold; set by mpstart.
extern long mp_limit;

void mpstart(unsigned flags);
void mpinit(mpool *pool);
void *mpalloc(mpool *pool, int size, unsigned cls);
void mpfree(mpool *pool, void *e);
void mpdestroy(mpool *pool);
void mpend();
void mprewind();
long memavail();
