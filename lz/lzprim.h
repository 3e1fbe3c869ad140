#pragma once
// Primitives shared by the LzVexa encoders and decoders: unaligned little-endian
// loads and stores, the extlen and vint number codings, the hashes, forward
// match extension and the decoders' copy kernels.
//
// Slack, stated once for the whole family:
// - an encoder may read up to LZ_SLACK bytes past its input and write up to
//   LZ_SLACK bytes past the stream it returns; the level-0 encoders check on
//   entry that their capacity holds their worst case plus LZ_SLACK, so those
//   writes stay inside the capacity, and they read nothing past their input;
// - a decoder is exact: it reads only [in, in + inlen) and writes only
//   [out, out + outlen). Its wide moves run only where the whole move fits;
//   near either end it finishes with exact copies.
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t LZ_SLACK = 16;

inline uint16_t lzld16(const unsigned char *p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline uint32_t lzld32(const unsigned char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint64_t lzld64(const unsigned char *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void lzst16(unsigned char *p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void lzst32(unsigned char *p, uint32_t v) { std::memcpy(p, &v, 4); }

inline void lzcopy2(unsigned char *d, const unsigned char *s) { std::memcpy(d, s, 2); }
inline void lzcopy4(unsigned char *d, const unsigned char *s) { std::memcpy(d, s, 4); }
inline void lzcopy8(unsigned char *d, const unsigned char *s) { std::memcpy(d, s, 8); }
inline void lzcopy16(unsigned char *d, const unsigned char *s) { std::memcpy(d, s, 16); }

// n bytes in 16-byte moves: reads and writes up to 16 bytes past n (at least 16).
inline void lzwild16(unsigned char *d, const unsigned char *s, size_t n) {
  lzcopy16(d, s);
  for (size_t i = 16; i < n; i += 16) lzcopy16(d + i, s + i);
}

// vint: 1 to 5 bytes; the trailing one bits of the first byte give the length.
inline unsigned char *lzputvint(unsigned char *op, uint32_t x) {
  if (x < (1u << 7)) {
    *op = (unsigned char)(x << 1);
    return op + 1;
  }
  if (x < (1u << 14)) {
    lzst16(op, (uint16_t)((x << 2) | 1));
    return op + 2;
  }
  if (x < (1u << 21)) {
    lzst16(op, (uint16_t)((x << 3) | 3));
    op[2] = (unsigned char)(x >> 13);
    return op + 3;
  }
  if (x < (1u << 28)) {
    lzst32(op, (x << 4) | 7);
    return op + 4;
  }
  lzst32(op, (x << 4) | 15);
  op[4] = (unsigned char)(x >> 28);
  return op + 5;
}

inline size_t lzvintsize(unsigned b) {
  if (!(b & 1)) return 1;
  if (!(b & 2)) return 2;
  if (!(b & 4)) return 3;
  if (!(b & 8)) return 4;
  return 5;
}

// Reads a vint whose bytes are known to be there.
inline uint32_t lzgetvint(const unsigned char *&ip) {
  const unsigned b = ip[0];
  uint32_t x;
  if (!(b & 1)) {
    ip += 1;
    return b >> 1;
  }
  if (!(b & 2)) {
    x = (uint32_t)lzld16(ip) >> 2;
    ip += 2;
  } else if (!(b & 4)) {
    x = ((uint32_t)lzld16(ip) >> 3) | ((uint32_t)ip[2] << 13);
    ip += 3;
  } else if (!(b & 8)) {
    x = lzld32(ip) >> 4;
    ip += 4;
  } else {
    x = (lzld32(ip) >> 4) | ((uint32_t)ip[4] << 28);
    ip += 5;
  }
  return x;
}

// extlen: a value below 255 is its own byte, else 255 and vint(v - 255).
inline unsigned char *lzputext(unsigned char *op, uint32_t v) {
  if (v < 255) {
    *op = (unsigned char)v;
    return op + 1;
  }
  *op = 255;
  return lzputvint(op + 1, v - 255);
}

inline uint64_t lzgetext(const unsigned char *&ip) {
  const unsigned b = *ip++;
  if (b < 255) return b;
  return 255 + (uint64_t)lzgetvint(ip);
}

// The same with the input end checked; false when the number runs past it.
inline bool lzgetextc(const unsigned char *&ip, const unsigned char *iend, uint64_t *v) {
  if (ip >= iend) return false;
  const unsigned b = *ip;
  if (b < 255) {
    ip++;
    *v = b;
    return true;
  }
  if (iend - ip < 2 || (size_t)(iend - ip - 1) < lzvintsize(ip[1])) return false;
  ip++;
  *v = 255 + (uint64_t)lzgetvint(ip);
  return true;
}

constexpr uint32_t LZ_HASHMUL = 123456791u;

inline uint32_t lzhash4(const unsigned char *p, unsigned bits) { return (lzld32(p) * LZ_HASHMUL) >> (32 - bits); }
inline uint32_t lzhash6(const unsigned char *p, unsigned bits) {
  return ((lzld32(p) ^ ((uint32_t)lzld16(p + 4) << 13)) * LZ_HASHMUL) >> (32 - bits);
}
inline uint32_t lzhash3(const unsigned char *p) { return ((lzld32(p) & 0xFFFFFF) * LZ_HASHMUL) >> 16; }

// Forward extension of a match whose first 4 bytes are verified: the common
// length, cut to end at limit. The limit is tested before each group of three
// 8-byte words, so the reads stay below limit + 24 + 4.
inline size_t lzfwd(const unsigned char *p, const unsigned char *c, const unsigned char *limit) {
  size_t len = 4;
  for (;;) {
    for (int k = 0; k < 3; k++) {
      const uint64_t x = lzld64(p + len) ^ lzld64(c + len);
      if (x) {
        len += (size_t)__builtin_ctzll(x) >> 3;
        goto done;
      }
      len += 8;
    }
    if (p + len >= limit) break;
  }
done:
  const size_t room = (size_t)(limit - p);
  return len < room ? len : room;
}

// Hides a pointer from the optimiser, so that a copy loop is not turned into
// a vector loop behind run-time overlap tests.
#define LZ_OPAQUE(p) __asm__("" : "+r"(p))

// Match copies of the decoders, for len bytes from off bytes back.
// Offset 8 or more: 16-byte units of two 8-byte moves, so every load reads
// bytes already written; writes up to 15 bytes past the match.
inline void lzcopyfar(unsigned char *op, size_t off, size_t len) {
  const unsigned char *s = op - off;
  unsigned char *const e = op + len;
  do {
    lzcopy8(op, s);
    lzcopy8(op + 8, s + 8);
    op += 16;
    s += 16;
    LZ_OPAQUE(op);
  } while (op < e);
}

// Offset 1 to 7: seven single bytes, then the source steps so that its distance
// is the smallest multiple of the offset that is at least 8, and the units go on;
// writes up to 15 bytes past the match.
inline void lzcopynear(unsigned char *op, size_t off, size_t len) {
  static const unsigned char step[8] = {0, 0, 1, 1, 3, 2, 1, 0};
  const unsigned char *s = op - off;
  unsigned char *const e = op + len;
  for (int k = 0; k < 7; k++) op[k] = s[k];
  s += step[off];
  op += 7;
  while (op < e) {
    lzcopy8(op, s);
    lzcopy8(op + 8, s + 8);
    op += 16;
    s += 16;
    LZ_OPAQUE(op);
  }
}

// Room past a match that the wide copies above need.
constexpr size_t LZ_MATCHOVER = 16;

// An exact copy of n bytes between separate buffers (n may be 0, the pointers null).
inline void lzmove(unsigned char *d, const unsigned char *s, size_t n) {
  if (n) std::memcpy(d, s, n);
}

inline void lzcopyexact(unsigned char *op, size_t off, size_t len) {
  const unsigned char *s = op - off;
  for (size_t i = 0; i < len; i++) op[i] = s[i];
}

// A match of len bytes with any offset of 1 or more, wide when room allows.
inline void lzcopymatch(unsigned char *op, size_t off, size_t len, size_t room) {
  if (room - len < LZ_MATCHOVER)
    lzcopyexact(op, off, len);
  else if (off >= 8)
    lzcopyfar(op, off, len);
  else
    lzcopynear(op, off, len);
}
