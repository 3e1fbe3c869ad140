#pragma once
// The parameter record of the LzVexa family: the codec table fills one per call
// and zeroes the rest of it; the family reads only these six fields.
struct lzparams {
  int lev;                  // parser level 0, 1, 2 or 9, compared unsigned
  int hbits;                // hash-table bits of the level 0 to 2 encoders
  const unsigned char *in;  // the block to compress, or the stream to decode
  int inlen;                // input bytes, used as unsigned 32-bit
  unsigned char *out;       // output buffer
  int outlen;               // encoders: capacity; decoders: exact decoded length
};
