#pragma once
// Stand-in for the doboz library: a deep lazy LZ search of the stand-in LZ
// engine; the stream records the block length.
#include <cstddef>
#include <cstdint>

namespace doboz {

enum Result {
  RESULT_OK = 0,
  RESULT_ERROR_BUFFER_TOO_SMALL,
  RESULT_ERROR_CORRUPTED_DATA,
};

class Compressor {
 public:
  static uint64_t getMaxCompressedSize(uint64_t size);
  Result compress(const void *source, size_t sourceSize, void *destination, size_t destinationSize,
                  size_t &compressedSize);
};

class Decompressor {
 public:
  // The recorded block must fit destinationSize bytes.
  Result decompress(const void *source, size_t sourceSize, void *destination, size_t destinationSize);
};

}  // namespace doboz
