#pragma once
// Stand-in for the rans_static coders: order 0 is a static Huffman code per
// block (11-bit codes for the 4c coder, 15-bit for the 64c one), order 1 an
// adaptive order-1 range coder (faster adaptation for 4c); a block that does
// not shrink is stored.

// Return the stream length, or -1 when it does not fit [out, out_end).
int rans_compress_O0(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned char *out_end);
int rans_compress_O1(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned char *out_end);
int rans64_compress_O0(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned char *out_end);
int rans64_compress_O1(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned char *out_end);
// Restore exactly out_size bytes; return out_size, or -1 on a damaged stream.
int rans_uncompress_O0(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned int out_size);
int rans_uncompress_O1(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned int out_size);
int rans64_uncompress_O0(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned int out_size);
int rans64_uncompress_O1(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned int out_size);
