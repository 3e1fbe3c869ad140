#include "lz8d.h"

#include "lzprim.h"

namespace {

// Offset 16 or more: 16-byte moves, two per step, each reading only bytes
// already written; writes up to 31 bytes past the match.
inline void copywide(unsigned char *op, size_t off, size_t len) {
  const unsigned char *s = op - off;
  unsigned char *const e = op + len;
  do {
    lzcopy16(op, s);
    lzcopy16(op + 16, s + 16);
    op += 32;
    s += 32;
    LZ_OPAQUE(op);
  } while (op < e);
}

// Room past a long match (33 bytes or more) that the fast loop's wide copy
// needs: its first 96 bytes are moved in any case, then copywide goes on.
constexpr size_t LONGOVER = 96 - 33;

// Byte by byte, for the few matches that end too near the output's end for
// wide moves; kept a plain loop (no vector code behind overlap tests).
inline void copybytes(unsigned char *op, size_t off, size_t len) {
  const unsigned char *s = op - off;
  for (size_t i = 0; i < len; i++) {
    op[i] = s[i];
    LZ_OPAQUE(op);
  }
}

// A match of len bytes with any offset of 1 or more, wide when room allows.
inline void copymatch(unsigned char *op, size_t off, size_t len, size_t room) {
  if (room - len < LZ_MATCHOVER)
    copybytes(op, off, len);
  else if (off >= 8)
    lzcopyfar(op, off, len);
  else
    lzcopynear(op, off, len);
}

// The match value of a token: its extension byte b when the code is 15, else
// the code. The choice follows no pattern a branch could learn, so it is a
// conditional move.
inline size_t matchvalue(size_t code, size_t b) {
#if defined(__x86_64__)
  __asm__("cmp $15, %1\n\tcmovne %1, %0" : "+r"(b) : "r"(code) : "cc");
  return b;
#else
  return code == 15 ? b : code;
#endif
}

// The fast loop runs while a token's header, both extensions and a short
// literal move fit in the input, and a short literal move with two units after
// it (14 + 32 bytes) fits in the output.
constexpr ptrdiff_t FASTIN = 32, FASTOUT = 64;

// The byte at p + i, loaded with an indexed address: the next token's byte
// then waits only for the step, not for the step added to ip.
inline size_t byteat(const unsigned char *p, size_t i) {
#if defined(__x86_64__)
  size_t v;
  __asm__("movzbl (%1,%2), %k0" : "=r"(v) : "r"(p), "r"(i), "m"(*(const unsigned char(*)[32])p));
  return v;
#else
  return p[i];
#endif
}

enum { FAST_DONE, FAST_END, FAST_BAD };

// CHECKOFF: the output is still shorter than the largest offset, so every
// offset is checked against the bytes produced; past that only 0 to 7 are special.
template <bool CHECKOFF>
inline int fastloop(const unsigned char *&ipr, const unsigned char *ilim, const unsigned char *iend,
                    unsigned char *&opr, unsigned char *olim, unsigned char *out, unsigned char *oend) {
  const unsigned char *ip = ipr;
  unsigned char *op = opr;
  int r = FAST_DONE;
  // A common token moves ip no further than op, so one compare of op against
  // the nearer of both limits guards it; other tokens set that limit again.
  unsigned char *lim;
  auto setlim = [&] {
    const size_t a = ip < ilim ? (size_t)(ilim - ip) : 0, b = op < olim ? (size_t)(olim - op) : 0;
    lim = op + (a < b ? a : b);
  };
  setlim();
  if (op >= lim) goto done;
  // t is the byte at ip: each common token loads the next one.
  size_t t;
  t = ip[0];
  for (;;) {
    {
      const size_t off = lzld16(ip + 1);
      const size_t ll = t >> 4;
      // The common token: a short literal run, then a match from 8 or more
      // bytes back with a short code or a one-byte extension, on one path.
      const size_t mv = matchvalue(t & 15, ip[3]);
      // Each test is its own branch on a value known early (the empty asm
      // statements keep the compiler from merging them into one late test).
      if (__builtin_expect(ll >= 15, 0)) goto other;
      __asm__("");
      if (__builtin_expect(off < 8, 0)) goto other;
      __asm__("");
      if (__builtin_expect(mv >= 255, 0)) goto other;
      if (CHECKOFF && __builtin_expect(off > (size_t)(op + ll - out), 0)) goto other;
      // The step over the header and the literals: a match code of 15 carries
      // into the literal code, so (t + 1) >> 4 is the literal count plus the
      // extension byte, and 48 more adds the 3 header bytes; no compare sits
      // on the input's chain.
      const size_t step = (t + 49) >> 4;
      // The fast token steps at most 18 bytes, well inside the input.
      t = byteat(ip, step);
      ip += step;
      lzcopy16(op, ip - ll);
      op += ll;
      // The first 32 bytes of the match in any case (16-byte moves give the
      // same bytes as 8-byte ones from 16 or more back); longer ones go on.
      const unsigned char *s = op - off;
      if (__builtin_expect(off >= 16, 1)) {
        lzcopy16(op, s);
        lzcopy16(op + 16, s + 16);
      } else {
        lzcopy8(op, s);
        lzcopy8(op + 8, s + 8);
        lzcopy8(op + 16, s + 16);
        lzcopy8(op + 24, s + 24);
      }
      const size_t len = mv + 4;
      if (__builtin_expect(len > 32, 0)) {
        const size_t room = (size_t)(oend - op);
        if (len <= room && room - len >= LONGOVER) {
          if (off >= 16) {
            // Most long matches end within 96 bytes: those take no loop.
            lzcopy16(op + 32, s + 32);
            lzcopy16(op + 48, s + 48);
            lzcopy16(op + 64, s + 64);
            lzcopy16(op + 80, s + 80);
            if (len > 96) copywide(op + 96, off, len - 96);
          } else
            lzcopyfar(op + 32, off, len - 32);
        } else {
          if (len > room) {
            r = FAST_BAD;
            break;
          }
          copybytes(op + 32, off, len - 32);
        }
      }
      op += len;
      if (__builtin_expect(op >= lim, 0)) {
        // The nearer limit is reached; the other may still be far.
        setlim();
        if (op >= lim) break;
      }
      continue;
    }
  other:
    // Any other token, every check made; its fields are read again, so that
    // the common path keeps nothing alive for it.
    LZ_OPAQUE(ip);
    t = ip[0];
    const size_t off = lzld16(ip + 1);
    size_t ml = t & 15, ll = t >> 4;
    ip += 3;
    if (ml == 15) ml = lzgetext(ip);
    if (ll < 15) {
      lzcopy16(op, ip);
    } else {
      ll = lzgetext(ip);
      if (ll + 16 <= (size_t)(iend - ip) && ll + 16 <= (size_t)(oend - op)) {
        lzwild16(op, ip, ll);
      } else {
        if (ll > (size_t)(iend - ip) || ll > (size_t)(oend - op)) {
          r = FAST_BAD;
          break;
        }
        std::memcpy(op, ip, ll);
      }
    }
    ip += ll;
    op += ll;
    // One compare catches both the end token and an offset before the output.
    if (off - 1 >= (size_t)(op - out)) {
      r = off ? FAST_BAD : FAST_END;
      break;
    }
    ml += 4;
    const size_t room = (size_t)(oend - op);
    if (ml > room) {
      r = FAST_BAD;
      break;
    }
    copymatch(op, off, ml, room);
    op += ml;
    setlim();
    if (op >= lim) break;
    t = ip[0];
  }
done:
  ipr = ip;
  opr = op;
  return r;
}

}  // namespace

// The fast loop's speed depends on where its branches fall in the
// instruction cache lines; a 64-byte-aligned entry and 32-byte-aligned loops
// give it the same layout in every binary that links it (clang knows no
// per-function loop alignment).
#if defined(__clang__)
#define LZ8D_LAYOUT [[gnu::aligned(64)]]
#else
#define LZ8D_LAYOUT [[gnu::aligned(64), gnu::optimize("align-loops=32")]]
#endif

LZ8D_LAYOUT int lz8d(lzparams *p) {
  const unsigned char *ip = p->in;
  const size_t inlen = (uint32_t)p->inlen, outlen = (uint32_t)p->outlen;
  const unsigned char *const iend = ip + inlen;
  unsigned char *const out = p->out;
  unsigned char *op = out;
  unsigned char *const oend = out + outlen;
  size_t off;

  if (inlen >= (size_t)FASTIN && outlen >= (size_t)FASTOUT) {
    const unsigned char *const ilim = iend - (FASTIN - 1);
    unsigned char *const olim = oend - (FASTOUT - 1);
    unsigned char *const ofar = outlen - (FASTOUT - 1) > 65535 ? out + 65535 : olim;
    int r = fastloop<true>(ip, ilim, iend, op, ofar, out, oend);
    if (r == FAST_DONE) r = fastloop<false>(ip, ilim, iend, op, olim, out, oend);
    if (r == FAST_BAD) return -1;
    if (r == FAST_END) goto tail;
  }

  // The last tokens, each check made in full.
  for (;;) {
    if (iend - ip < 3) return -1;
    const unsigned t = ip[0];
    off = lzld16(ip + 1);
    ip += 3;
    uint64_t ml = t & 15, ll = t >> 4;
    if (ml == 15 && !lzgetextc(ip, iend, &ml)) return -1;
    if (ll == 15 && !lzgetextc(ip, iend, &ll)) return -1;
    if (ll > (size_t)(iend - ip) || ll > (size_t)(oend - op)) return -1;
    lzmove(op, ip, ll);
    ip += ll;
    op += ll;
    if (off - 1 >= (size_t)(op - out)) {
      if (off) return -1;
      break;
    }
    ml += 4;
    const size_t room = (size_t)(oend - op);
    if (ml > room) return -1;
    copymatch(op, off, ml, room);
    op += ml;
  }

tail:
  // End token: the rest of the block follows raw.
  {
    const size_t rest = (size_t)(oend - op);
    if (rest > (size_t)(iend - ip)) return -1;
    lzmove(op, ip, rest);
    ip += rest;
  }
  return (int)(ip - p->in);
}
