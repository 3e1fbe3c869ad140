#pragma once
// The stage chain that most stand-in layers run: an optional LZ pass, an
// optional block sort with move-to-front, an optional entropy pass, with a
// stored copy whenever the chain does not shrink the block.
//
// Stream: a method byte (bit 0 LZ, bit 1 block sort, bits 2-3 the entropy
// coder: 0 none, 1 adaptive order 0, 2 adaptive order 1, 3 Huffman; bits 4-7
// the adaptation shift), the LZ stream length (LEB128) when bit 0 is set, the
// sort index (LEB128) when bit 1 is set, then the payload. Method 0 is a
// stored block. The block length is not recorded.
#include <cstddef>
#include <cstdint>

#include "englz.h"

namespace sti {

enum { PK_NONE = 0, PK_AC0 = 1, PK_AC1 = 2, PK_HUF = 3 };

struct pkcfg {
  bool lz;
  lzcfg lzc;
  bool bwt;
  int ent;      // PK_NONE, PK_AC0, PK_AC1, PK_HUF
  int shift;    // adaptation shift of the adaptive coders (4 or 5)
  int hufmax;   // code length limit of the Huffman coder (9..15)
};

// Worst case: the stored block.
inline size_t pkbound(size_t n) { return n + 1; }
// Returns the stream length or -1 (capacity, memory). lzwork (optional) is
// the LZ hash table, lzworksize(cfg->lzc.hbits) bytes.
long pkcomp(const uint8_t *in, size_t n, uint8_t *out, size_t cap, const pkcfg *cfg, uint32_t *lzwork);
// Restores exactly n bytes; returns the stream bytes used, or -1.
long pkdecomp(const uint8_t *in, size_t c, uint8_t *out, size_t n);

// The same behind a LEB128 block length, for layers whose decoder is given
// only a capacity: pkncomp's worst case is n + 11; pkndecomp restores the
// recorded length (at most cap) into out, sets *n and returns the bytes used.
inline size_t pknbound(size_t n) { return n + 11; }
long pkncomp(const uint8_t *in, size_t n, uint8_t *out, size_t cap, const pkcfg *cfg, uint32_t *lzwork);
long pkndecomp(const uint8_t *in, size_t c, uint8_t *out, size_t cap, size_t *n);

}  // namespace sti
