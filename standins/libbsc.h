#pragma once
// Stand-in for libbsc: an optional LZ pre-pass (the LZP settings), the
// Burrows-Wheeler transform with move-to-front, and a static (Huffman) or
// adaptive (order-1) coder. Every sort-transform order runs the full
// Burrows-Wheeler sort, so the orders differ only by their coder.

#define LIBBSC_NO_ERROR 0
#define LIBBSC_BAD_PARAMETER -1
#define LIBBSC_NOT_ENOUGH_MEMORY -2
#define LIBBSC_DATA_CORRUPT -6

#define LIBBSC_BLOCKSORTER_BWT 1
#define LIBBSC_BLOCKSORTER_ST3 3
#define LIBBSC_BLOCKSORTER_ST8 8

#define LIBBSC_CODER_NONE 0
#define LIBBSC_CODER_QLFC_STATIC 1
#define LIBBSC_CODER_QLFC_ADAPTIVE 2

#define LIBBSC_FEATURE_NONE 0
#define LIBBSC_FEATURE_FASTMODE 1
#define LIBBSC_FEATURE_MULTITHREADING 2

// bsc_compress writes at most n + LIBBSC_HEADER_SIZE bytes.
#define LIBBSC_HEADER_SIZE 16

// Remembers the feature flags; always succeeds.
int bsc_init(int features);
// Returns the compressed size or a negative LIBBSC_ error.
int bsc_compress(const unsigned char *input, unsigned char *output, int n, int lzpHashSize, int lzpMinLen,
                 int blockSorter, int coder, int features);
// Restores the block (at most outputSize bytes); LIBBSC_NO_ERROR or an error.
int bsc_decompress(const unsigned char *input, int inputSize, unsigned char *output, int outputSize, int features);
