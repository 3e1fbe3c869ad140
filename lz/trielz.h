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

void *ctrieini(trieref *root, int pos, mpool *pool);
void *ctrieins(trieref *root, const unsigned char *p, int len, unsigned pos, int *depth,
               const unsigned char *base, triecand *cands, int *last, mpool *pool);
