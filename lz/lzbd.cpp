#include "lzbd.h"

#include <cstdint>

#include "lzprim.h"

namespace {

enum { TOK_NEXT, TOK_END, TOK_BAD };

// While this much input and output is left, a token's header, its extensions
// and a short literal move need no checks.
constexpr ptrdiff_t FASTIN = 32, FASTOUT = 32;

inline void prefetch512(const unsigned char *ip) {
  __builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(ip) + 512));
}

// The token word; in the checked path a token near the end of the stream is
// read byte by byte, absent bytes as zero.
template <bool SAFE>
inline bool tokenword(const unsigned char *ip, const unsigned char *iend, uint32_t *w) {
  if (!SAFE) {
    *w = lzld32(ip);
    return true;
  }
  const size_t avail = (size_t)(iend - ip);
  if (avail >= 4) {
    *w = lzld32(ip);
    return true;
  }
  if (avail == 0) return false;
  uint32_t v = 0;
  for (size_t i = 0; i < avail; i++) v |= (uint32_t)ip[i] << (8 * i);
  *w = v;
  return true;
}

template <bool SAFE>
inline bool getext(const unsigned char *&ip, const unsigned char *iend, uint64_t *v) {
  if (SAFE) return lzgetextc(ip, iend, v);
  *v = lzgetext(ip);
  return true;
}

// Literals: a short code moves 4 or 8 bytes, an escaped count 16-byte units;
// where the move would not fit, an exact copy.
template <bool SAFE>
inline bool literals(const unsigned char *&ip, const unsigned char *iend, unsigned char *&op,
                     unsigned char *oend, uint64_t ll, bool escaped, size_t move) {
  if (!escaped && !SAFE) {
    if (move == 4)
      lzcopy4(op, ip);
    else
      lzcopy8(op, ip);
  } else {
    const size_t ir = (size_t)(iend - ip), orr = (size_t)(oend - op);
    if (ll > ir || ll > orr) return false;
    const size_t need = escaped ? ll + 16 : move;
    if (need <= ir && need <= orr) {
      if (escaped)
        lzwild16(op, ip, ll);
      else if (move == 4)
        lzcopy4(op, ip);
      else
        lzcopy8(op, ip);
    } else {
      lzmove(op, ip, ll);
    }
  }
  ip += ll;
  op += ll;
  return true;
}

// A match with a short length code (at most 12 bytes): one 8-byte and one
// tail move for offsets of 8 or more, single bytes below.
inline void shortmatch(unsigned char *op, size_t off, size_t len, size_t room, size_t tailmove) {
  if (room >= 16) {
    const unsigned char *s = op - off;
    if (off >= 8) {
      lzcopy8(op, s);
      if (tailmove == 2)
        lzcopy2(op + 8, s + 8);
      else
        lzcopy4(op + 8, s + 8);
    } else {
      const size_t n = len > 10 ? len : 10;
      for (size_t k = 0; k < n; k++) op[k] = s[k];
    }
  } else {
    lzcopyexact(op, off, len);
  }
}

// One token of levels 0 to 2. SAFE checks everything; otherwise the caller
// has made sure FASTIN and FASTOUT bytes are left.
template <bool SAFE, unsigned MMIN>
inline int lzbtoken(const unsigned char *&ip, const unsigned char *iend, unsigned char *&op, unsigned char *out,
                    unsigned char *oend) {
  uint32_t w;
  if (!tokenword<SAFE>(ip, iend, &w)) return TOK_BAD;
  const unsigned mc = w & 7;
  const bool sh = !(w & 8);
  size_t off, hs;
  uint64_t ll;
  unsigned esc;
  if (sh) {
    ll = (w >> 4) & 3;
    off = (w >> 6) & 1023;
    hs = 2;
    esc = 3;
  } else {
    ll = (w >> 5) & 7;
    esc = 7;
    if (w & 16) {
      off = w >> 8;
      hs = 4;
    } else {
      off = (w >> 8) & 0xFFFF;
      hs = 3;
    }
  }
  if (SAFE && hs > (size_t)(iend - ip)) return TOK_BAD;
  ip += hs;
  uint64_t mv = mc;
  if (mc == 7 && !getext<SAFE>(ip, iend, &mv)) return TOK_BAD;
  const bool escaped = ll == esc;
  if (escaped && !getext<SAFE>(ip, iend, &ll)) return TOK_BAD;
  if (!literals<SAFE>(ip, iend, op, oend, ll, escaped, sh ? 4 : 8)) return TOK_BAD;
  if (off - 1 >= (size_t)(op - out)) return sh && mc < 7 && off == 0 ? TOK_END : TOK_BAD;
  const size_t len = (size_t)mv + MMIN;
  const size_t room = (size_t)(oend - op);
  if (len > room) return TOK_BAD;
  if (mc < 7)
    shortmatch(op, off, len, room, 2);
  else
    lzcopymatch(op, off, len, room);
  op += len;
  prefetch512(ip);
  return TOK_NEXT;
}

// Header bytes plus literal count of a token by its first byte, for the
// literal codes below the escape (the others never use it).
struct steptable {
  unsigned char v[256];
  constexpr steptable() : v() {
    for (unsigned t = 0; t < 256; t++)
      v[t] = (unsigned char)(t & 8 ? 3 + ((t >> 4) & 1) + (t >> 5) : 2 + ((t >> 4) & 3));
  }
};
constexpr steptable kstep;

// The fast loop of levels 0 to 2: the common token (a short literal code, an
// offset of 8 or more within the output, a short match code or a one-byte
// extension) decoded in place; any other token through the full path.
template <unsigned MMIN>
int lzbfast(const unsigned char *&ipr, const unsigned char *ilim, const unsigned char *iend, unsigned char *&opr,
            unsigned char *olim, unsigned char *out, unsigned char *oend) {
  const unsigned char *ip = ipr;
  unsigned char *op = opr;
  int r = TOK_NEXT;
  while (ip < ilim && op < olim) {
    // The form from bits 3 and 4 by arithmetic: the mix of forms in a stream
    // is too even for a branch to guess.
    const uint32_t w = lzld32(ip);
    // The step to the next token comes from the table, one load after the
    // token byte, so that the next token's address waits on nothing else.
    const size_t step = kstep.v[w & 255];
    const unsigned mc = w & 7, b3 = (w >> 3) & 1, lg = b3 & (w >> 4);
    const size_t hs = 2 + b3 + lg, esc = 3 + 4 * b3;
    const size_t ll = (w >> (4 + b3)) & esc;
    const size_t off = (w >> (6 + 2 * b3)) & ((1u << (10 + 6 * b3 + 8 * lg)) - 1);
    if (__builtin_expect(ll != esc && off >= 8 && off <= (size_t)(op + ll - out), 1)) {
      const unsigned char *lp = ip + hs;
      // An 8-byte literal move in every form: past a short form's 4 bytes the
      // match rewrites what it adds.
      if (mc < 7) {
        lzcopy8(op, lp);
        ip += step;
        op += ll;
        const unsigned char *s = op - off;
        lzcopy8(op, s);
        lzcopy2(op + 8, s + 8);
        op += MMIN + mc;
        prefetch512(ip);
        continue;
      }
      if (*lp != 255) {
        const size_t len = MMIN + (size_t)*lp;
        lzcopy8(op, lp + 1);
        ip += step + 1;
        op += ll;
        const size_t room = (size_t)(oend - op);
        if (__builtin_expect(len <= room && room - len >= LZ_MATCHOVER, 1)) {
          // Most of these matches are short: three moves without a loop,
          // at most 14 bytes past the shortest of them.
          const unsigned char *s = op - off;
          lzcopy8(op, s);
          lzcopy8(op + 8, s + 8);
          lzcopy8(op + 16, s + 16);
          if (len > 24) lzcopyfar(op + 24, off, len - 24);
        } else {
          if (len > room) {
            r = TOK_BAD;
            break;
          }
          lzcopyexact(op, off, len);
        }
        op += len;
        prefetch512(ip);
        continue;
      }
    }
    r = lzbtoken<false, MMIN>(ip, iend, op, out, oend);
    if (r != TOK_NEXT) break;
  }
  ipr = ip;
  opr = op;
  return r;
}

template <unsigned MMIN>
int lzbdec(lzparams *p) {
  const unsigned char *ip = p->in;
  const unsigned char *const iend = ip + (uint32_t)p->inlen;
  unsigned char *const out = p->out;
  unsigned char *op = out;
  unsigned char *const oend = out + (uint32_t)p->outlen;
  int r = TOK_NEXT;
  if ((size_t)(iend - ip) >= (size_t)FASTIN && (size_t)(oend - op) >= (size_t)FASTOUT)
    r = lzbfast<MMIN>(ip, iend - (FASTIN - 1), iend, op, oend - (FASTOUT - 1), out, oend);
  while (r == TOK_NEXT) r = lzbtoken<true, MMIN>(ip, iend, op, out, oend);
  if (r == TOK_BAD) return -1;
  // End token: the rest of the block follows raw.
  const size_t rest = (size_t)(oend - op);
  if (rest > (size_t)(iend - ip)) return -1;
  lzmove(op, ip, rest);
  return (int)(ip + rest - p->in);
}

// One token of the level-9 form; last is the repeat offset.
template <bool SAFE>
inline int lzxtoken(const unsigned char *&ip, const unsigned char *iend, unsigned char *&op, unsigned char *out,
                    unsigned char *oend, size_t &last) {
  uint32_t w;
  if (!tokenword<SAFE>(ip, iend, &w)) return TOK_BAD;
  const unsigned mc = w & 7;
  const bool sh = !(w & 8);
  size_t off, hs, base = 3, move = 8;
  uint64_t ll;
  unsigned esc = 7;
  bool rep = false;
  if (sh) {
    ll = (w >> 4) & 3;
    off = (w >> 6) & 1023;
    hs = 2;
    esc = 3;
    move = 4;
  } else {
    ll = (w >> 6) & 7;
    switch ((w >> 4) & 3) {
      case 0:
        off = (w >> 9) & 0x7FFF;
        hs = 3;
        break;
      case 1:
        off = w >> 9;
        hs = 4;
        base = 5;
        break;
      case 2:
        hs = 5;
        if (SAFE && (size_t)(iend - ip) < 5) return TOK_BAD;
        off = (w >> 9) | ((uint32_t)ip[4] << 23);
        base = 6;
        break;
      default:
        ll = (w >> 6) & 3;
        esc = 3;
        move = 4;
        off = last;
        hs = 1;
        rep = true;
        break;
    }
  }
  if (SAFE && hs > (size_t)(iend - ip)) return TOK_BAD;
  ip += hs;
  if (!rep) last = off;
  uint64_t mv = mc;
  if (mc == 7 && !getext<SAFE>(ip, iend, &mv)) return TOK_BAD;
  const bool escaped = ll == esc;
  if (escaped && !getext<SAFE>(ip, iend, &ll)) return TOK_BAD;
  if (!literals<SAFE>(ip, iend, op, oend, ll, escaped, move)) return TOK_BAD;
  prefetch512(ip);
  if (off - 1 >= (size_t)(op - out)) return sh && mc < 7 && off == 0 ? TOK_END : TOK_BAD;
  const size_t len = (size_t)mv + base;
  const size_t room = (size_t)(oend - op);
  if (len > room) return TOK_BAD;
  if (mc < 7 && !rep)
    shortmatch(op, off, len, room, 4);
  else
    lzcopymatch(op, off, len, room);
  op += len;
  return TOK_NEXT;
}

}  // namespace

int lzbdx(lzparams *p) {
  const unsigned char *ip = p->in;
  const unsigned char *const iend = ip + (uint32_t)p->inlen;
  unsigned char *const out = p->out;
  unsigned char *op = out;
  unsigned char *const oend = out + (uint32_t)p->outlen;
  size_t last = 1;  // a repeat token before any explicit offset repeats the previous byte
  int r = TOK_NEXT;
  while (r == TOK_NEXT && iend - ip >= FASTIN && oend - op >= FASTOUT) r = lzxtoken<false>(ip, iend, op, out, oend, last);
  while (r == TOK_NEXT) r = lzxtoken<true>(ip, iend, op, out, oend, last);
  if (r == TOK_BAD) return -1;
  const size_t rest = (size_t)(oend - op);
  if (rest > (size_t)(iend - ip)) return -1;
  lzmove(op, ip, rest);
  return (int)(ip + rest - p->in);
}

int lzbd(lzparams *p) {
  const unsigned lev = (unsigned)p->lev;
  if (lev == 9) return lzbdx(p);
  return lev <= 1 ? lzbdec<4>(p) : lzbdec<3>(p);
}
