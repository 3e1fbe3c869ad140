#pragma once
// Token writers of the byte-aligned formats, shared by every lz8 and lzb
// encoder. Literal runs go out in wide moves, so a writer may write up to
// LZ_SLACK bytes past the token it returns; the next token overwrites them.
// The end writers are exact: the last literals and the raw tail are contiguous
// in the input and in the stream, and go out as one copy.
#include "lzprim.h"

// Worst-case stream length of the lz8 and lzb encoders for n input bytes: an
// lzb long token with 7 to 254 literals and a 4-byte match costs one byte more
// than it covers (11 bytes or more); an end token adds at most 8.
inline uint64_t lzbound(uint64_t n) { return n + n / 8 + 32; }

// Whether a capacity of outlen bytes (none when negative) holds the worst
// case for n input bytes and the slack past it.
inline bool lzroomfor(int outlen, uint64_t n) {
  const uint64_t cap = outlen > 0 ? (uint64_t)outlen : 0;
  return cap >= lzbound(n) + LZ_SLACK;
}

// lz8: token byte (literal code << 4 | match code), 16-bit offset, the match
// then the literal extension, the literals.
inline unsigned char *lz8tok(unsigned char *op, const unsigned char *lit, size_t nlit, size_t len, size_t off) {
  const size_t mv = len - 4;
  const unsigned mc = mv < 15 ? (unsigned)mv : 15, lc = nlit < 15 ? (unsigned)nlit : 15;
  op[0] = (unsigned char)(lc << 4 | mc);
  lzst16(op + 1, (uint16_t)off);
  op += 3;
  if (mc == 15) op = lzputext(op, (uint32_t)mv);
  if (lc == 15) op = lzputext(op, (uint32_t)nlit);
  lzwild16(op, lit, nlit);
  return op + nlit;
}

inline unsigned char *lz8end(unsigned char *op, const unsigned char *lit, size_t nlit, size_t ntail) {
  const unsigned lc = nlit < 15 ? (unsigned)nlit : 15;
  op[0] = (unsigned char)(lc << 4);
  op[1] = op[2] = 0;
  op += 3;
  if (lc == 15) op = lzputext(op, (uint32_t)nlit);
  lzmove(op, lit, nlit + ntail);
  return op + nlit + ntail;
}

// The literals of an lzb token whose literal field holds up to esc (3 or 7):
// the extension when the run fills the field, then the run in one wide move.
inline unsigned char *lzblits(unsigned char *op, const unsigned char *lit, size_t nlit, unsigned esc) {
  if (nlit >= esc) {
    op = lzputext(op, (uint32_t)nlit);
    lzwild16(op, lit, nlit);
  } else if (esc == 3) {
    lzcopy4(op, lit);
  } else {
    lzcopy8(op, lit);
  }
  return op + nlit;
}

// lzb (levels 0 to 2): the shortest form that holds the offset, the token word
// stored whole; the match then the literal extension, the literals.
inline unsigned char *lzbtok(unsigned char *op, const unsigned char *lit, size_t nlit, size_t len, size_t off,
                             unsigned mmin) {
  const size_t mv = len - mmin;
  const unsigned mc = mv < 7 ? (unsigned)mv : 7;
  unsigned lc, esc;
  if (off <= 1023) {
    esc = 3;
    lc = nlit < 3 ? (unsigned)nlit : 3;
    lzst32(op, (uint32_t)(mc | lc << 4 | off << 6));
    op += 2;
  } else {
    esc = 7;
    lc = nlit < 7 ? (unsigned)nlit : 7;
    lzst32(op, (uint32_t)(mc | 8 | lc << 5 | off << 8) | (off > 65535 ? 16 : 0));
    op += off > 65535 ? 4 : 3;
  }
  if (mc == 7) op = lzputext(op, (uint32_t)mv);
  return lzblits(op, lit, nlit, esc);
}

inline unsigned char *lzbend(unsigned char *op, const unsigned char *lit, size_t nlit, size_t ntail) {
  const unsigned lc = nlit < 3 ? (unsigned)nlit : 3;
  op[0] = (unsigned char)(lc << 4);
  op[1] = 0;
  op += 2;
  if (lc == 3) op = lzputext(op, (uint32_t)nlit);
  lzmove(op, lit, nlit + ntail);
  return op + nlit + ntail;
}
