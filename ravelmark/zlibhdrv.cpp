/*
 * Cuts a block into pieces and codes them back to back; the decoder repeats the same cuts from
 * outlen and steps through the input by the count each call returns.
 */
#include "zlibhdrv.h"

#include "zlibh.h"

static const int kPiece = 13312;

int zlibhbound(int n) {
  // For n = 30000 this gives two full pieces and a last one of 3376 bytes.
  int pieces = n / kPiece, last = n % kPiece;
  return pieces * ZLIBH_compressBound(kPiece) + (last ? ZLIBH_compressBound(last) : 0);
}

int zlibhcompress(unsigned char *in, int n, unsigned char *out) {
  int op = 0;
  for (int ip = 0; ip < n; ip += kPiece) {
    int len = n - ip < kPiece ? n - ip : kPiece;
    int r = ZLIBH_compress((char *)out + op, (const char *)in + ip, len);
    if (r <= 0) return -1;
    op += r;
  }
  return op;
}

int zlibhdecompress(unsigned char *in, int inlen, unsigned char *out, int outlen) {
  int ip = 0;
  for (int op = 0; op < outlen; op += kPiece) {
    int len = outlen - op < kPiece ? outlen - op : kPiece;
    int r = ZLIBH_decompress_safe((char *)out + op, len, (const char *)in + ip, inlen - ip);
    if (r < 0) return -1;
    ip += r;
  }
  return ip;
}
