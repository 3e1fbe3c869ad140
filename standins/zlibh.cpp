/*
 * Wraps the sti packer, set to Huffman codes of at most 15 bits, in int-sized calls that turn
 * every failure into -1.
 */
#include "zlibh.h"

#include <cstdint>

#include "engpack.h"

int ZLIBH_compressBound(int inputSize) { return (int)sti::pkbound((size_t)inputSize); }

int ZLIBH_compress(char *dest, const char *source, int inputSize) {
  if (inputSize < 0) return -1;
  sti::pkcfg c = {};
  c.ent = sti::PK_HUF;
  c.hufmax = 15;
  // The capacity passed is the bound itself, so dest must really hold that many bytes.
  long r = sti::pkcomp((const uint8_t *)source, (size_t)inputSize, (uint8_t *)dest,
                       (size_t)ZLIBH_compressBound(inputSize), &c, nullptr);
  return r < 0 ? -1 : (int)r;
}

int ZLIBH_decompress_safe(char *dest, int originalSize, const char *compressed, int compressedSize) {
  // A negative int would become a huge size_t in the casts below.
  if (originalSize < 0 || compressedSize < 0) return -1;
  long r = sti::pkdecomp((const uint8_t *)compressed, (size_t)compressedSize, (uint8_t *)dest, (size_t)originalSize);
  return r < 0 ? -1 : (int)r;
}
