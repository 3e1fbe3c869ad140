/*
 * Runs the subotin coder over a buffer, with a fresh model for each call. Encoder and decoder
 * build the same starting model in newmodel, so a stream must be decoded with the alphabet it was
 * coded with. Once built, the model's counts belong to the calling function, which frees them
 * before it returns.
 */
#include "subdrv.h"

#include <cstdio>
#include <cstdlib>

#include "subotin.h"

// The kit's model for the alphabet: every count 1, the search pivots and the
// running totals below them, and the fixed settings 4, 65536 and 1.
static bool newmodel(SubModel *m, int alphabet) {
  if (alphabet > 65536) {
    fprintf(stderr, "Error: maxFreq or totFreq > 65536\n");
    exit(1);
  }
  if (alphabet < 1) return false;
  m->nsym = alphabet;
  m->freq = (uint32_t *)malloc(sizeof(uint32_t) * (size_t)alphabet);
  if (!m->freq) return false;
  for (int s = 0; s < alphabet; s++) m->freq[s] = 1;
  m->totfreq = (uint32_t)alphabet;
  m->sym_half = alphabet / 2;
  m->sym_third = alphabet / 3;
  m->sym_5_22 = alphabet * 5 / 22;
  m->sym_2_3 = alphabet * 2 / 3;
  // With the counts all at 1, the total below symbol s is s itself, so the pivots double as
  // running totals: an alphabet of 256 gives 58, 128 and 170.
  m->cum_5_22 = (uint32_t)m->sym_5_22;
  m->cum_half = (uint32_t)m->sym_half;
  m->cum_2_3 = (uint32_t)m->sym_2_3;
  m->incr = 4;
  m->limit = 65536;
  m->adapt = 1;
  return true;
}

int subenc(unsigned char *in, int n, unsigned char *out, int capacity, int alphabet) {
  SubModel m;
  // newmodel comes last, so a refused size leaves nothing to free.
  if (n < 0 || capacity < 0 || !newmodel(&m, alphabet)) return 0;
  SubCoder rc;
  StartEncode(&rc, out, (unsigned long)capacity);
  int r = 0;
  for (int i = 0; i < n; i++) {
    EncodeSymbol(&rc, &m, in[i]);
    if (rc.err == SUB_RANGE) {
      fprintf(stderr, "Encode error: Symbol outside range\n");
      exit(1);
    }
    if (rc.err == SUB_IO) break;
  }
  // r stays 0 unless both the coding and the finishing succeed.
  if (rc.err == SUB_OK) FinishEncode(&rc);
  if (rc.err == SUB_OK) r = (int)EncodedBytes(&rc);
  free(m.freq);
  return r;
}

int subdec(unsigned char *in, int n, unsigned char *out, int capacity, int alphabet) {
  SubModel m;
  if (n < 0 || capacity < 0 || !newmodel(&m, alphabet)) return -1;
  SubCoder rc;
  StartDecode(&rc, in, (unsigned long)capacity);
  int r = 0;
  for (int i = 0; i < n && rc.err == SUB_OK; i++) out[i] = (unsigned char)DecodeSymbol(&rc, &m);
  if (rc.err == SUB_RANGE) {
    fprintf(stderr, "Decode error: Symbol outside range\n");
    r = -1;
  } else if (rc.err == SUB_IO) {
    fprintf(stderr, "Decode error: Could not input compressed data\n");
    r = -1;
  }
  free(m.freq);
  return r;
}
