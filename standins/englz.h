#pragma once
// Byte-oriented LZ77 engine of the stand-in layers. A stream is a chain of
// sequences: token (literal count in the high nibble, match length - 4 in the
// low one, 15 meaning "more follows in bytes of up to 255"), the literals,
// then, unless the block is complete, the match offset as a LEB128 number and
// the rest of the match length. It records no length: the decoder is told it.
#include <cstddef>
#include <cstdint>

namespace sti {

struct lzcfg {
  int hbits;        // hash-table bits, 8..24
  int depth;        // candidates tried per position (1 = no chain)
  int lazy;         // also try the next position before taking a match
  int minmatch;     // shortest match taken (at least 4)
  uint32_t window;  // largest offset
};

// Worst case of lzenc for n input bytes.
size_t lzbound(size_t n);
// Bytes of caller work memory that lzenc can use as its hash table.
size_t lzworksize(int hbits);
// Returns the stream length, or -1 when cap is too small or memory is short.
// head (optional) is caller work memory of lzworksize(cfg->hbits) bytes.
long lzenc(const uint8_t *in, size_t n, uint8_t *out, size_t cap, const lzcfg *cfg, uint32_t *head);
// Restores exactly n bytes; returns the stream bytes used, or -1 on a damaged
// stream. Never reads past in + c or writes past out + n.
long lzdec(const uint8_t *in, size_t c, uint8_t *out, size_t n);

}  // namespace sti
