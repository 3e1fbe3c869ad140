#pragma once
// Bit-stream writing experiments: byte copies, bytes through a bit writer at a one-bit
// offset, and Huffman codes most or least significant bit first, forwards or backwards.
// The forward writers store whole 64-bit words and so may write up to 8 bytes past
// their result. The Huffman layouts start with a 256-byte header of code lengths.
#include <cstdint>

#include "mhc.h"

// Huffman code of the writers: byte histogram, counts reduced by max(1, largest / 4097)
// to count / divisor + 1 for present values, then a code of at most 12 bits.
void bitinit(const unsigned char *in, int n, hfcode *codes);

int byteenc(const unsigned char *in, int n, unsigned char *out);   // a copy; returns n
int bitblenc(const unsigned char *in, int n, unsigned char *out);  // MSB-first: a 1 bit, the bytes; n + 1
int bitlenc(const unsigned char *in, int n, unsigned char *out);   // LSB-first: a 1 bit, the bytes; n + 1
int bitrlenc(const unsigned char *in, int n, unsigned char *out);  // LSB-first: the bytes last to first, a 1 bit
int bithlenc(const unsigned char *in, int n, unsigned char *out);  // header, codes MSB-first
int bitrhenc(const unsigned char *in, int n, unsigned char *out);  // header, codes last to first, LSB-first
int bitlvenc(const unsigned char *in, int n, unsigned char *out);  // header, codes LSB-first
int bithsenc(const unsigned char *in, int n, unsigned char *out);  // writes nothing; returns 0
int bitenc(const unsigned char *in, int n, unsigned char *out);    // stub; returns 0

// Backward writers: they write downwards from end, the work area being [out, end), then
// move the result to out. They return its length, or 0 (nothing written below out) when
// it does not fit the work area, after printing "bitlrenc: Fatal Error" on standard output.
// A 1 bit, then the bytes, MSB-first.
int bitbrenc(const unsigned char *in, int n, unsigned char *out, unsigned char *end);
// The header in reverse byte order, then the codes MSB-first.
int bithrenc(const unsigned char *in, int n, unsigned char *out, unsigned char *end);
