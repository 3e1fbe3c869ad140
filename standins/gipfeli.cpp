/*
 * Compresses with an LZ and a Huffman stage, using one hash table that Init allocates and later
 * Compress calls reuse; the block length is not recorded, so Uncompress must be given it.
 */
#include "gipfeli.h"

#include <cstdlib>

#include "engpack.h"

namespace gipfeli {

static const int kBits = 14;

size_t MaxCompressedLength(size_t nbytes) { return sti::pkbound(nbytes); }

Compressor::Compressor() : table_(nullptr) {}
Compressor::~Compressor() { free(table_); }

bool Compressor::Init() {
  if (!table_) table_ = (uint32_t *)malloc(sti::lzworksize(kBits));
  return table_ != nullptr;
}

size_t Compressor::Compress(const char *input, size_t n, char *output) {
  if (!table_) return 0;
  sti::pkcfg c = {};
  c.lz = true;
  // kBits has to match the size Init allocated, since lzenc clears the whole table on each call.
  c.lzc = {kBits, 1, 0, 4, 1u << 16};
  c.ent = sti::PK_HUF;
  c.hufmax = 11;
  long r = sti::pkcomp((const uint8_t *)input, n, (uint8_t *)output, MaxCompressedLength(n), &c, table_);
  return r < 0 ? 0 : (size_t)r;
}

bool Uncompressor::Init() { return true; }

bool Uncompressor::Uncompress(const char *input, size_t c, char *output, size_t n) {
  long r = sti::pkdecomp((const uint8_t *)input, c, (uint8_t *)output, n);
  return r >= 0 && (size_t)r == c;
}

}  // namespace gipfeli
