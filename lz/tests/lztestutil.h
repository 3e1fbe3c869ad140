/*
 * Gives the tests a second, slow reading of the stream formats to hold the real encoders and
 * decoders against. A stream goes through refdecode to yield tokens and bytes; in the other
 * direction a token list and a pool of literals go through writetokens to a stream and through
 * expand to the block it stands for. The header layouts and length bases in refdecode and
 * writetokens mirror each other, as do refext and putext, so a change to one needs the same change
 * in its partner. The generators depend on their arguments alone, which makes a failing input
 * reproducible from its size and seed.
 */
#pragma once
// Shared helpers of the LZ tests: inputs, plain byte-by-byte reference
// decoders that also list the tokens they read, a writer of token lists, and
// calls of the entries with guard bytes around the output.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lzparams.h"

namespace lztest {

using Bytes = std::vector<unsigned char>;

// Digits must come in pairs with no space inside a pair, since the loop steps over two characters
// at once.
inline Bytes hexbytes(const char *h) {
  Bytes b;
  // Setting bit 0x20 folds upper case to lower, so 'C' and 'c' both give 12.
  auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (const char *p = h; *p;) {
    if (*p == ' ') {
      p++;
      continue;
    }
    b.push_back((unsigned char)(nib(p[0]) << 4 | nib(p[1])));
    p += 2;
  }
  return b;
}

inline Bytes randbytes(size_t n, uint32_t seed) {
  // A xorshift state of zero would stay zero for ever; adding 1 gives seed 0 a usable start.
  uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
  Bytes b(n);
  for (size_t i = 0; i < n; i++) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    b[i] = (unsigned char)(x >> 24);
  }
  return b;
}

inline Bytes text(size_t n, uint32_t seed) {
  static const char *words[] = {"int ",     "return ", "struct ", "the ",     "file ",     "block ",
                                "size_t ",  "n; ",     "if ",     "(len) ",   "{\n",       "}\n",
                                "const ",   "char ",   "*name, ", "buffer ",  "/* a */ ",  "0x7f, ",
                                "#define ", "static ", "void ",   "unsigned ", "#include ", "<stdio.h>\n"};
  // The raw mt19937 output is fixed by the C++ standard, so a seed yields the same text with every
  // library. The last word is cut to reach exactly n bytes.
  std::mt19937 g(seed);
  std::string t;
  while (t.size() < n) t += words[g() % (sizeof words / sizeof *words)];
  return Bytes(t.begin(), t.begin() + (ptrdiff_t)n);
}

// period must not be 0. With a period of n or more the result is plain random data with no repeat.
inline Bytes periodic(size_t n, size_t period, uint32_t seed) {
  Bytes unit = randbytes(period, seed), b(n);
  for (size_t i = 0; i < n; i++) b[i] = unit[i % period];
  return b;
}

// LZB4 and LZB3 share one header layout and differ only in the length base, 4 against 3.
enum Format { LZ8, LZB4, LZB3, LZBX };

struct Token {
  // The nlit literals come before the match; len is the full match length, with the format's base
  // already added.
  size_t nlit, len, off;  // off 0: the end token
  int form;               // lzb: 0 short, 1 medium, 2 long; lzbx: also 3 extra-long, 4 repeat
};

// Reads a number the way the formats store it; false past the end.
inline bool refext(const Bytes &s, size_t &i, uint64_t *v) {
  if (i >= s.size()) return false;
  unsigned b = s[i++];
  if (b < 255) {
    *v = b;
    return true;
  }
  if (i >= s.size()) return false;
  unsigned f = s[i];
  // The low one bits of the first byte tell how many bytes follow 255: none means 1, four or more
  // mean 5. Example: ff 01 02 has one low one bit, so k is 2 and x is 0x201 >> 2 = 128, giving
  // 383.
  size_t k = !(f & 1) ? 1 : !(f & 2) ? 2 : !(f & 4) ? 3 : !(f & 8) ? 4 : 5;
  if (s.size() - i < k) return false;
  uint64_t w = 0;
  for (size_t j = 0; j < k && j < 4; j++) w |= (uint64_t)s[i + j] << (8 * j);
  uint32_t x;
  switch (k) {
    case 1: x = (uint32_t)(w >> 1); break;
    case 2: x = (uint32_t)((w & 0xFFFF) >> 2); break;
    case 3: x = (uint32_t)(((w & 0xFFFF) >> 3) | ((w >> 16 & 0xFF) << 13)); break;
    case 4: x = (uint32_t)((w & 0xFFFFFFFF) >> 4); break;
    // Four bytes supply 28 bits, and the fifth adds the top four; its upper half is shifted out.
    default: x = (uint32_t)(((w & 0xFFFFFFFF) >> 4) | ((uint32_t)s[i + 4] << 28)); break;
  }
  i += k;
  *v = 255 + (uint64_t)x;
  return true;
}

// A plain decoder: tokens one by one, every byte copied singly. Returns false
// on anything a valid stream cannot hold. toks gets every token read.
inline bool refdecode(Format f, const Bytes &s, size_t outlen, Bytes *out, std::vector<Token> *toks,
                      size_t *used) {
  out->clear();
  // last starts at 1, so a repeat token that opens the stream means offset 1.
  size_t i = 0, last = 1;
  for (;;) {
    if (i >= s.size()) return false;
    uint32_t w = 0;
    // Near the end fewer than four bytes may be left; the absent ones count as zero here, and the
    // check against hs rejects a cut header once its size is known.
    for (size_t j = 0; j < 4 && i + j < s.size(); j++) w |= (uint32_t)s[i + j] << (8 * j);
    Token t{};
    unsigned mc, lc, esc, mesc;
    size_t hs, base;
    bool end = false;
    if (f == LZ8) {
      hs = 3, mc = w & 15, lc = w >> 4 & 15, esc = 15, mesc = 15, base = 4;
      t.off = w >> 8 & 0xFFFF;
      end = t.off == 0;
    } else if (f != LZBX) {
      mc = w & 7, mesc = 7, base = f == LZB4 ? 4 : 3;
      if (!(w & 8)) {
        hs = 2, lc = w >> 4 & 3, esc = 3, t.off = w >> 6 & 1023, t.form = 0;
        // Offset 0 with mc at 7 is not an end token; it falls through to the match check, which
        // refuses offset 0.
        end = t.off == 0 && mc < 7;
      } else {
        lc = w >> 5 & 7, esc = 7;
        if (w & 16)
          hs = 4, t.off = w >> 8, t.form = 2;
        else
          hs = 3, t.off = w >> 8 & 0xFFFF, t.form = 1;
      }
    } else {
      mc = w & 7, mesc = 7, base = 3;
      if (!(w & 8)) {
        hs = 2, lc = w >> 4 & 3, esc = 3, t.off = w >> 6 & 1023, t.form = 0;
        end = t.off == 0 && mc < 7;
      } else {
        // Two bits pick the form. Offsets take 15, 23 or 31 bits, and the base grows with the
        // header; the repeat form has a single byte and takes its offset from last.
        unsigned k = w >> 4 & 3;
        lc = w >> 6 & 7, esc = 7;
        if (k == 0) hs = 3, t.off = w >> 9 & 0x7FFF, t.form = 1;
        if (k == 1) hs = 4, t.off = w >> 9, t.form = 2, base = 5;
        if (k == 2) {
          hs = 5, t.form = 3, base = 6;
          if (i + 4 >= s.size()) return false;
          t.off = (w >> 9) | (size_t)s[i + 4] << 23;
        }
        if (k == 3) hs = 1, lc = w >> 6 & 3, esc = 3, t.off = last, t.form = 4;
      }
      if (t.form != 4) last = t.off;
    }
    if (s.size() - i < hs) return false;
    i += hs;
    uint64_t mv = mc, ll = lc;
    // The match length extension is stored ahead of the literal count extension, and both precede
    // the literals.
    if (mc == mesc && !refext(s, i, &mv)) return false;
    if (lc == esc && !refext(s, i, &ll)) return false;
    // Comparing with what remains, rather than adding ll to a position, cannot overflow even for a
    // huge count.
    if (s.size() - i < ll || outlen - out->size() < ll) return false;
    out->insert(out->end(), s.begin() + (ptrdiff_t)i, s.begin() + (ptrdiff_t)(i + ll));
    i += ll;
    t.nlit = ll;
    if (end) {
      // The tail's length is not stored but follows from outlen, so the caller must pass the exact
      // block size. Bytes after the tail are not refused; used shows where reading stopped.
      size_t rest = outlen - out->size();
      if (s.size() - i < rest) return false;
      out->insert(out->end(), s.begin() + (ptrdiff_t)i, s.begin() + (ptrdiff_t)(i + rest));
      i += rest;
      t.off = 0;
      t.len = rest;  // the end token: len holds the raw tail
      if (toks) toks->push_back(t);
      if (used) *used = i;
      return true;
    }
    t.len = mv + base;
    if (t.off == 0 || t.off > out->size() || t.len > outlen - out->size()) return false;
    // The size grows with each push, so a match may overlap its own output: offset 1 repeats the
    // last byte len times.
    for (size_t k = 0; k < t.len; k++) out->push_back((*out)[out->size() - t.off]);
    if (toks) toks->push_back(t);
  }
}

// Inverse of refext, in the fewest bytes: 300 leaves x = 45 and is written as ff 5a. v may be at
// most 255 + 0xFFFFFFFF.
inline void putext(Bytes &s, uint64_t v) {
  if (v < 255) {
    s.push_back((unsigned char)v);
    return;
  }
  s.push_back(255);
  uint32_t x = (uint32_t)(v - 255);
  uint64_t w;
  size_t k;
  if (x < (1u << 7)) w = (uint64_t)x << 1, k = 1;
  else if (x < (1u << 14)) w = (uint64_t)x << 2 | 1, k = 2;
  else if (x < (1u << 21)) w = (uint64_t)x << 3 | 3, k = 3;
  else if (x < (1u << 28)) w = (uint64_t)x << 4 | 7, k = 4;
  else w = (uint64_t)x << 4 | 15, k = 5;
  for (size_t j = 0; j < k; j++) s.push_back((unsigned char)(w >> (8 * j)));
}

// Writes a token list; literals come from lits in order, the last token must
// be the end token (off 0) whose len is the raw tail.
inline Bytes writetokens(Format f, const std::vector<Token> &toks, const Bytes &lits) {
  // Nothing is checked here: off must fit the field of the chosen form, a match must be at least
  // as long as its base or the subtraction wraps, and lits must cover all literals and the tail.
  Bytes s;
  size_t li = 0;
  for (const Token &t : toks) {
    const bool end = t.off == 0;
    uint64_t mv = 0;
    unsigned mc = 0, lc, esc;
    if (f == LZ8) {
      mv = end ? 0 : t.len - 4;
      mc = mv < 15 ? (unsigned)mv : 15, lc = t.nlit < 15 ? (unsigned)t.nlit : 15, esc = 15;
      s.push_back((unsigned char)(lc << 4 | mc));
      s.push_back((unsigned char)t.off);
      s.push_back((unsigned char)(t.off >> 8));
      if (mc == 15) putext(s, mv);
    } else {
      const size_t base = f == LZB4 ? 4 : f == LZB3 ? 3 : t.form == 2 ? 5 : t.form == 3 ? 6 : 3;
      mv = end ? 0 : t.len - base;
      mc = mv < 7 ? (unsigned)mv : 7;
      // An end token takes the short header whatever its form field says.
      const int form = end ? 0 : t.form;
      uint64_t w;
      size_t hs;
      if (form == 0) {
        esc = 3, lc = t.nlit < 3 ? (unsigned)t.nlit : 3;
        w = mc | lc << 4 | t.off << 6, hs = 2;
      } else if (f != LZBX) {
        esc = 7, lc = t.nlit < 7 ? (unsigned)t.nlit : 7;
        w = mc | 8 | (form == 2 ? 16 : 0) | lc << 5 | t.off << 8, hs = form == 2 ? 4 : 3;
      } else if (form == 4) {
        esc = 3, lc = t.nlit < 3 ? (unsigned)t.nlit : 3;
        // The offset of a repeat is not written, so the token's off must equal the preceding one
        // for expand to agree with a decoder.
        w = mc | 8 | 48 | lc << 6, hs = 1;
      } else {
        esc = 7, lc = t.nlit < 7 ? (unsigned)t.nlit : 7;
        // Example for form 1: length 8, two literals and offset 2000 give 5 | 8 | 2 << 6 | 2000 <<
        // 9 = 0xFA08D, stored as 8d a0 0f.
        w = mc | 8 | (uint64_t)(form - 1) << 4 | lc << 6 | (uint64_t)t.off << 9, hs = (size_t)form + 2;
      }
      for (size_t j = 0; j < hs; j++) s.push_back((unsigned char)(w >> (8 * j)));
      if (mc == 7) putext(s, mv);
    }
    if (lc == esc) putext(s, t.nlit);
    s.insert(s.end(), lits.begin() + (ptrdiff_t)li, lits.begin() + (ptrdiff_t)(li + t.nlit));
    li += t.nlit;
    if (end) {
      s.insert(s.end(), lits.begin() + (ptrdiff_t)li, lits.begin() + (ptrdiff_t)(li + t.len));
      li += t.len;
    }
  }
  return s;
}

// The decoded block of a token list, byte by byte.
inline Bytes expand(const std::vector<Token> &toks, const Bytes &lits) {
  // Only off is used, not form, and it must not exceed the bytes produced so far. Tokens after the
  // end token are ignored.
  Bytes o;
  size_t li = 0;
  for (const Token &t : toks) {
    o.insert(o.end(), lits.begin() + (ptrdiff_t)li, lits.begin() + (ptrdiff_t)(li + t.nlit));
    li += t.nlit;
    if (t.off == 0) {
      o.insert(o.end(), lits.begin() + (ptrdiff_t)li, lits.begin() + (ptrdiff_t)(li + t.len));
      break;
    }
    for (size_t k = 0; k < t.len; k++) o.push_back(o[o.size() - t.off]);
  }
  return o;
}

// Writes that land further than this from the output go unnoticed, as do writes of GUARDBYTE
// itself.
constexpr size_t GUARD = 64;
constexpr unsigned char GUARDBYTE = 0xd7;

struct decoded {
  int ret;
  Bytes out;
  bool guards;  // both guard areas untouched
};

// Calls a decoder with the stream in a heap block of exactly its size and the
// output between guard areas.
inline decoded decode(int (*dec)(lzparams *), int lev, const Bytes &stream, size_t outlen) {
  // A vector may own spare capacity; an exact allocation lets a memory checker catch a read one
  // byte past the stream. An empty stream still gets a real pointer.
  unsigned char *in = new unsigned char[stream.size() ? stream.size() : 1];
  if (!stream.empty()) std::memcpy(in, stream.data(), stream.size());
  Bytes buf(GUARD + outlen + GUARD, GUARDBYTE);
  lzparams p = {};
  p.lev = lev;
  p.in = in;
  p.inlen = (int)stream.size();
  p.out = buf.data() + GUARD;
  p.outlen = (int)outlen;
  decoded d;
  d.ret = dec(&p);
  delete[] in;
  d.guards = true;
  for (size_t k = 0; k < GUARD; k++)
    if (buf[k] != GUARDBYTE || buf[GUARD + outlen + k] != GUARDBYTE) d.guards = false;
  // Copied whatever ret says: after a failed call, bytes the decoder did not reach still hold
  // GUARDBYTE.
  d.out.assign(buf.begin() + GUARD, buf.begin() + (ptrdiff_t)(GUARD + outlen));
  return d;
}

// Calls an encoder with the input in a heap block of exactly its size and
// capacity cap followed by a guard area; the stream, or empty on failure.
struct encoded {
  int ret;
  Bytes stream;
  bool guard;
};

inline encoded encode(int (*enc)(lzparams *), int lev, int hbits, const Bytes &data, size_t cap) {
  unsigned char *in = new unsigned char[data.size() ? data.size() : 1];
  if (!data.empty()) std::memcpy(in, data.data(), data.size());
  Bytes buf(cap + GUARD, GUARDBYTE);
  lzparams p = {};
  p.lev = lev;
  p.hbits = hbits;
  p.in = in;
  p.inlen = (int)data.size();
  p.out = buf.data();
  p.outlen = (int)cap;
  encoded e;
  e.ret = enc(&p);
  delete[] in;
  e.guard = true;
  for (size_t k = 0; k < GUARD; k++)
    if (buf[cap + k] != GUARDBYTE) e.guard = false;
  // ret serves as the byte count, so zero and negative results both leave stream empty and ret
  // must be looked at to tell them apart.
  if (e.ret > 0) e.stream.assign(buf.begin(), buf.begin() + e.ret);
  return e;
}

// Output capacity with slack over the input size: 1000 bytes get 1000 + 125 + 64 = 1189.
inline size_t roomy(size_t n) { return n + n / 8 + 64; }

}  // namespace lztest
