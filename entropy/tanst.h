#pragma once
// tANS with four interleaved states over a 2048-entry table, scaled as VexaANX scales,
// in blocks of seg_anx bytes.

// One block: a table header, then the bit stream (the four final states in 12 bits
// each come first). Returns the length written into [out, outend), 1 for a block of one
// repeated byte (nothing written), or 0 when the block does not fit.
int tansb_enc(const unsigned char *in, int len, unsigned char *out, unsigned char *outend);
// Decodes outlen bytes from the inlen-byte block at in; returns 0, or -1 when damaged.
int tansb_dec(const unsigned char *in, int inlen, unsigned char *out, int outlen);

// Blocks of seg_anx bytes (1..65535), each framed by a u16: 1 for a block of one
// repeated byte (the byte follows), the block length for a block stored raw, else the
// length of the coded block that follows. Returns the output length, or 0 when seg_anx
// is out of range or the output does not fit before outend (an empty input gives 0).
int anstenc(const unsigned char *in, int len, unsigned char *out, unsigned char *outend);
// Decodes outlen bytes; returns the bytes read, or -1 for a damaged stream.
int anstdec(const unsigned char *in, unsigned char *out, int outlen);
