#pragma once
// Stand-in for fsc: a static Huffman code per block whose length limit is the
// table-size log (9 to 15); the stream records the block length. Both calls
// return their output in a buffer of their own, to be released with free().
#include <cstddef>
#include <cstdint>

// True on success, with *out and *out_size set.
bool FSCEncode(const uint8_t *in, size_t in_size, uint8_t **out, size_t *out_size, int log_tab_size, int method);
// True on success; false (and *out left NULL) on a damaged stream.
bool FSCDecode(const uint8_t *in, size_t in_size, uint8_t **out, size_t *out_size);
