/*
 * Clamps the level, derives LZ settings from it and hands the block to the shared packer;
 * restoring needs no level.
 */
#include "pithy.h"

#include <cstdint>

#include "engpack.h"

size_t pithy_MaxCompressedLength(size_t inLength) { return sti::pknbound(inLength); }

size_t pithy_Compress(const char *uncompressed, size_t uncompressedLength, char *compressedOut,
                      size_t compressedOutLength, int compressionLevel) {
  int level = compressionLevel < 0 ? 0 : compressionLevel > 9 ? 9 : compressionLevel;
  sti::pkcfg c = {};
  c.lz = true;
  // Level 0 gives 12 hash bits and depth 1, level 9 gives 16 bits, depth 10 and the lazy search;
  // the window stays 256 KiB.
  c.lzc = {12 + level / 2, 1 + level, level >= 6, 4, 1u << 18};
  long r = sti::pkncomp((const uint8_t *)uncompressed, uncompressedLength, (uint8_t *)compressedOut,
                        compressedOutLength, &c, nullptr);
  return r < 0 ? 0 : (size_t)r;
}

int pithy_Decompress(const char *compressed, size_t compressedLength, char *decompressedOut,
                     size_t decompressedOutLength) {
  size_t n;
  long r = sti::pkndecomp((const uint8_t *)compressed, compressedLength, (uint8_t *)decompressedOut,
                          decompressedOutLength, &n);
  // The stream must end exactly at compressedLength.
  return r >= 0 && (size_t)r == compressedLength;
}
