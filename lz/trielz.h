#pragma once
// Compressed trie over every position of a block: the match finder of the
// optimal parsers. Nodes come from the caller's memory pool.
#include <cstdint>

#include "mem.h"

// A leaf has both top bits set and holds a position; anything below names a
// node at mpbase + ref * 8; 0 is an empty slot of a full node.
typedef uint32_t trieref;
constexpr trieref trieleaf = 0xC0000000;
constexpr unsigned trieposmax = 1u << 30;  // positions stay below this

struct triecand {
  int len;  // bytes the inserted string surely shares with the text at pos
  int pos;
};

// The root: a one-byte run whose tag and child are the leaf of pos.
void *ctrieini(trieref *root, int pos, mpool *pool);
// Inserts p[0..len) (p = base + pos) and reports cands[0..last], nearest
// first with growing lengths; null when the pool fails. Reads p[len] when the
// string ends inside a run, so the block must extend one byte past the string.
void *ctrieins(trieref *root, const unsigned char *p, int len, unsigned pos, int *depth,
               const unsigned char *base, triecand *cands, int *last, mpool *pool);
