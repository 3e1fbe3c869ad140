#pragma once
// Stand-in for gipfeli: a single-probe LZ search whose stream is then
// Huffman coded; Init sets up the compressor's hash table.
#include <cstddef>
#include <cstdint>

namespace gipfeli {

// Worst case of Compressor::Compress for nbytes; it is given no capacity.
size_t MaxCompressedLength(size_t nbytes);

class Compressor {
 public:
  Compressor();
  ~Compressor();
  Compressor(const Compressor &) = delete;
  Compressor &operator=(const Compressor &) = delete;
  bool Init();
  // Returns the compressed size, or 0 without Init or memory.
  size_t Compress(const char *input, size_t n, char *output);

 private:
  uint32_t *table_;
};

class Uncompressor {
 public:
  bool Init();
  // Restores exactly n bytes from the c bytes at input; false when damaged.
  bool Uncompress(const char *input, size_t c, char *output, size_t n);
};

}  // namespace gipfeli
