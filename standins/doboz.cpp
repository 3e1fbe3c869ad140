/*
 * Offers packing and unpacking as two classes without state over the packer variant that records
 * the block length, with one fixed search setting.
 */
#include "doboz.h"

#include "engpack.h"

namespace doboz {

uint64_t Compressor::getMaxCompressedSize(uint64_t size) { return sti::pknbound(size); }

Result Compressor::compress(const void *source, size_t sourceSize, void *destination, size_t destinationSize,
                            size_t &compressedSize) {
  sti::pkcfg c = {};
  c.lz = true;
  c.lzc = {20, 64, 1, 4, 1u << 21};
  long r = sti::pkncomp((const uint8_t *)source, sourceSize, (uint8_t *)destination, destinationSize, &c, nullptr);
  if (r < 0) return RESULT_ERROR_BUFFER_TOO_SMALL;
  // Set only on success; after an error the caller's variable keeps its old value.
  compressedSize = (size_t)r;
  return RESULT_OK;
}

Result Decompressor::decompress(const void *source, size_t sourceSize, void *destination, size_t destinationSize) {
  // Receives the recorded length, which is not passed on to the caller.
  size_t n;
  long r = sti::pkndecomp((const uint8_t *)source, sourceSize, (uint8_t *)destination, destinationSize, &n);
  return r < 0 || (size_t)r != sourceSize ? RESULT_ERROR_CORRUPTED_DATA : RESULT_OK;
}

}  // namespace doboz
