#pragma once
// Stand-in for the zlibh Huffman kit: each piece is a static Huffman code
// with zlib's 15-bit length limit, stored when it does not shrink. A piece
// records neither its length nor its size: the decoder is told both.

// Worst case of ZLIBH_compress for a piece of inputSize bytes.
int ZLIBH_compressBound(int inputSize);
// Returns the bytes written (at least 1), or -1 (no memory, inputSize < 0).
int ZLIBH_compress(char *dest, const char *source, int inputSize);
// Restores exactly originalSize bytes from at most compressedSize bytes;
// returns the bytes of compressed it used, or -1 on a damaged piece.
int ZLIBH_decompress_safe(char *dest, int originalSize, const char *compressed, int compressedSize);
