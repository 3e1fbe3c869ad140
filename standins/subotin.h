#pragma once
// Stand-in for the subotin kit: an adaptive frequency model and a carry-less
// range coder (32-bit low and range, bytes out while the top byte is settled,
// range forced up when it falls below 2^16), so totals stay at most 65536.
#include <cstdint>

// The model: counts per symbol and their total, with running totals below
// three pivot symbols from which the symbol search starts.
struct SubModel {
  int nsym;
  uint32_t *freq;      // nsym counts
  uint32_t totfreq;
  int sym_half, sym_third, sym_5_22, sym_2_3;
  uint32_t cum_5_22, cum_half, cum_2_3;   // totals of the symbols below each pivot
  uint32_t incr;       // added to a symbol's count after it is coded
  uint32_t limit;      // largest total before the counts are halved
  int adapt;           // 0 keeps the counts fixed
};

// Error states of the coder.
enum { SUB_OK = 0, SUB_RANGE = 1, SUB_IO = 2 };

struct SubCoder {
  uint32_t low, range, code;
  unsigned char *out;              // encoder
  const unsigned char *in;         // decoder
  unsigned long pos, cap;
  int err;
};

void StartEncode(SubCoder *rc, unsigned char *out, unsigned long cap);
// Sets SUB_RANGE for a symbol outside the model, SUB_IO when the output space is exhausted.
void EncodeSymbol(SubCoder *rc, SubModel *m, int sym);
void FinishEncode(SubCoder *rc);
// The bytes written so far.
inline unsigned long EncodedBytes(const SubCoder *rc) { return rc->pos; }

void StartDecode(SubCoder *rc, const unsigned char *in, unsigned long cap);
// Sets SUB_RANGE when the stream points outside the model, SUB_IO when it
// needs bytes beyond its bound (those read as zero).
int DecodeSymbol(SubCoder *rc, SubModel *m);
