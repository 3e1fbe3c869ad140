/*
 * Codes a buffer in blocks of seg_anx bytes with one state carried through them, and decodes it
 * given the same seg_anx and the original length.
 */
#include "anst64.h"

#include "ans64c.h"
#include "ans64d.h"
#include "anst.h"

int rans64compress(const unsigned char *in, int inlen, unsigned char *out, unsigned char *outend) {
  if (seg_anx < 1 || inlen < 0) return 0;
  anxstate st;
  anseini(&st);
  unsigned char *end = ans64enc(&st, in, inlen, seg_anx, out, outend);
  if (!end) return 0;
  anseexit(&st, end);
  return (int)(end - out);
}

int rans64decompress(const unsigned char *in, int inlen, int outlen, unsigned char *out) {
  int bs = seg_anx;
  if (bs < 1 || outlen < 0 || inlen < 0) return -1;
  anxstate st;
  const unsigned char *p = in, *end = in + inlen;
  if (ans64dini(&st, &p, end)) return -1;
  // The last block takes what is left: 30000 bytes at 12288 split into 12288, 12288 and 5424.
  for (int pos = 0; pos < outlen; pos += bs) {
    int len = outlen - pos < bs ? outlen - pos : bs;
    p = ans64dec(&st, p, end, len, out + pos);
    if (!p) return -1;
  }
  return (int)(p - in);
}
