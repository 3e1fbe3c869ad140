#pragma once
// The range coder shared by VexaRC and VexaAC: 64-bit low and range, output in
// 32-bit little-endian words that read as one big-endian number, carries added
// into words already written, and a renormalisation by one word at a time.
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "range-coder words are little-endian");

static inline uint32_t acld32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
static inline void acst32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Probabilities of a 0 bit in units of 1/16384.
enum { ACPBITS = 14, ACPINIT = 8448, ACPSHIFT = 5 };

struct acenc {
  unsigned char* out;
  uint32_t nw;   // words written
  uint32_t cap;  // words that fit at out
  uint64_t low;
  uint64_t range;
  bool full;  // a word did not fit: the stream is lost
};

// Unbounded: the caller gives room for the whole stream.
static inline void acinit(acenc* e, unsigned char* out) {
  e->out = out;
  e->nw = 0;
  e->cap = UINT32_MAX;
  e->low = 0;
  e->range = ~(uint64_t)0;
  e->full = false;
}

// Bounded by outend: no byte at or above it is written, and the stream leaves
// room below it for the word its decoder reads past the end, so the stream can be
// decoded where it lies. False when that leaves no word, which every stream needs.
static inline bool acinitb(acenc* e, unsigned char* out, unsigned char* outend) {
  acinit(e, out);
  size_t words = outend > out ? (size_t)(outend - out) / 4 : 0;
  if (words < 2) return false;
  e->cap = words - 1 < UINT32_MAX ? (uint32_t)(words - 1) : UINT32_MAX;
  return true;
}

// A word that does not fit marks the stream lost, and the words from then on
// wrap over the region: one test per word, no write outside it.
static inline void acput(acenc* e, uint32_t w) {
  if (__builtin_expect(e->nw == e->cap, 0)) {
    e->full = true;
    e->nw = 0;
  }
  acst32(e->out + 4 * (size_t)e->nw++, w);
}

static inline void accarry(acenc* e) {
  for (size_t i = e->nw; i-- > 0;) {
    uint32_t w = acld32(e->out + 4 * i) + 1;
    acst32(e->out + 4 * i, w);
    if (w != 0) break;
  }
}

static inline void acaddlow(acenc* e, uint64_t a) {
  uint64_t l = e->low + a;
  if (l < e->low) accarry(e);
  e->low = l;
}

static inline void acrenorm(acenc* e) {
  if (e->range <= 0xFFFFFFFFu) {
    acput(e, (uint32_t)(e->low >> 32));
    e->low <<= 32;
    e->range <<= 32;
  }
}

// Branch-free on the bit: coded bits are the unpredictable part of the work.
static inline void acbit(acenc* e, uint16_t* p, unsigned bit) {
  acrenorm(e);
  uint64_t split = (e->range >> ACPBITS) * *p;
  uint64_t mask = (uint64_t)0 - bit;
  acaddlow(e, split & mask);
  e->range = bit ? e->range - split : split;
  unsigned q = *p;
  *p = (uint16_t)(bit ? q - (q >> ACPSHIFT) : q + (((1u << ACPBITS) - q) >> ACPSHIFT));
}

// Final word: the top of low + 2^32 (range above 2^33) or of low + 2^31. When that
// word alone leaves the following word free to move the code value out of
// [low, low + range), the low word of the same value follows, so the decoder's
// result never depends on what lies after the stream. Returns the bytes written,
// or 0 when the stream did not fit.
static inline int acflush(acenc* e) {
  acrenorm(e);
  uint64_t add = e->range > ((uint64_t)1 << 33) ? (uint64_t)1 << 32 : (uint64_t)1 << 31;
  unsigned __int128 lo = e->low;
  unsigned __int128 v = lo + add;
  unsigned __int128 base = (v >> 32) << 32;
  bool pinned = base >= lo && base + ((uint64_t)1 << 32) <= lo + e->range;
  acaddlow(e, add);
  uint64_t l = e->low;
  acput(e, (uint32_t)(l >> 32));
  if (!pinned) acput(e, (uint32_t)l);
  return e->full ? 0 : (int)(4 * e->nw);
}

// Decoder: two words ahead of the bit it decodes. Renormalising before each step
// instead of after the previous one reads the same words, minus the one after the last step.
// Reads stay inside the stream: the one word a sound stream's decoder may need past
// its end is supplied as 0 (the flush makes the result independent of that word), and
// a second such word marks the stream damaged. The check runs once per word loaded.
struct acdec {
  const unsigned char* in;
  const unsigned char* end;  // end of the stream's whole words
  uint64_t x;
  uint64_t range;
  unsigned past;  // words supplied past the end; above 1 the stream is damaged
};

static inline uint32_t acdpast(acdec* d) {
  d->past++;
  return 0;
}

static inline uint32_t acdword(acdec* d) {
  if (__builtin_expect(d->in == d->end, 0)) return acdpast(d);
  uint32_t w = acld32(d->in);
  d->in += 4;
  return w;
}

static inline void acdinit(acdec* d, const unsigned char* in, uint32_t inlen) {
  d->in = in;
  d->end = in + (inlen & ~(uint32_t)3);
  d->past = 0;
  uint64_t hi = acdword(d);
  d->x = hi << 32 | acdword(d);
  d->range = ~(uint64_t)0;
}

static inline bool acdbad(const acdec* d) { return d->past > 1; }

static inline void acdrenorm(acdec* d) {
  if (d->range <= 0xFFFFFFFFu) {
    d->x = (d->x << 32) | acdword(d);
    d->range <<= 32;
  }
}

// The renormalisation of the multi-symbol decoders, whose loops stop when it
// returns false (the stream ran out twice): the test sits on the rare path only.
static inline bool acdrefill(acdec* d) {
  if (d->range <= 0xFFFFFFFFu) {
    uint32_t w = 0;
    if (__builtin_expect(d->in != d->end, 1)) {
      w = acld32(d->in);
      d->in += 4;
    } else if (d->past++) {
      return false;
    }
    d->x = (d->x << 32) | w;
    d->range <<= 32;
  }
  return true;
}

// A branch here lets a predictable bit run ahead into the next context's load.
static inline unsigned acdbit(acdec* d, uint16_t* p) {
  acdrenorm(d);
  uint64_t split = (d->range >> ACPBITS) * *p;
  if (d->x >= split) {
    d->x -= split;
    d->range -= split;
    *p = (uint16_t)(*p - (*p >> ACPSHIFT));
    return 1;
  }
  d->range = split;
  *p = (uint16_t)(*p + (((1u << ACPBITS) - *p) >> ACPSHIFT));
  return 0;
}

// VexaAC byte: counts with sums over groups of 16 and quarters of 64 values.
struct acbyte {
  uint16_t cnt[256];
  uint16_t grp[16];
  uint16_t qtr[4];
  uint32_t total;
};

enum { ACBINIT = 128, ACBSTEP = 96, ACBLIMIT = 65023 };

static inline void acbinit(acbyte* m) {
  for (unsigned s = 0; s < 256; s++) m->cnt[s] = ACBINIT;
  for (unsigned g = 0; g < 16; g++) m->grp[g] = 16 * ACBINIT;
  for (unsigned q = 0; q < 4; q++) m->qtr[q] = 64 * ACBINIT;
  m->total = 256 * ACBINIT;
}

static inline void acbupdate(acbyte* m, unsigned s) {
  m->cnt[s] = (uint16_t)(m->cnt[s] + ACBSTEP);
  m->grp[s >> 4] = (uint16_t)(m->grp[s >> 4] + ACBSTEP);
  m->qtr[s >> 6] = (uint16_t)(m->qtr[s >> 6] + ACBSTEP);
  m->total += ACBSTEP;
  if (m->total <= ACBLIMIT) return;
  m->total = 0;
  for (unsigned g = 0; g < 16; g++) {
    uint32_t sum = 0;
    for (unsigned v = 16 * g; v < 16 * g + 16; v++) {
      m->cnt[v] = (uint16_t)((m->cnt[v] + 1) >> 1);
      sum += m->cnt[v];
    }
    m->grp[g] = (uint16_t)sum;
    m->total += sum;
  }
  for (unsigned q = 0; q < 4; q++)
    m->qtr[q] = (uint16_t)(m->grp[4 * q] + m->grp[4 * q + 1] + m->grp[4 * q + 2] + m->grp[4 * q + 3]);
}

// The rowless adaptive coder (id 111): counts with a cumulative table cf[] that
// sums to at most 2^14, rebuilt at intervals doubling from 16 to 2048 bytes.
struct acadapt {
  uint16_t cnt[256];
  uint16_t cf[257];
  uint32_t d;     // sum of the counts at the last rebuild
  uint32_t g;     // rebuild interval
  uint32_t left;  // bytes to the next rebuild
};

static inline void acarebuild(acadapt* m) {
  uint32_t a = (1u << 31) / m->d;
  uint32_t sum = 0;
  for (unsigned k = 0; k < 256; k++) {
    m->cf[k] = (uint16_t)((a * sum) >> 17);
    sum += m->cnt[k];
  }
  m->cf[256] = (uint16_t)((a * sum) >> 17);
}

static inline void acainit(acadapt* m) {
  for (unsigned s = 0; s < 256; s++) m->cnt[s] = 16;
  m->d = 4096;
  m->g = 16;
  m->left = 16;
  acarebuild(m);
}

// Counts byte s; returns true when cf[] was rebuilt.
static inline bool acaupdate(acadapt* m, unsigned s) {
  m->cnt[s]++;
  if (--m->left) return false;
  m->d += m->g;
  if (m->d > 16383) {
    m->d = 0;
    for (unsigned k = 0; k < 256; k++) {
      m->cnt[k] = (uint16_t)((m->cnt[k] + 1) >> 1);
      m->d += m->cnt[k];
    }
  } else if (m->g < 2048) {
    m->g <<= 1;
  }
  acarebuild(m);
  m->left = m->g;
  return true;
}

// The binarised coder (id 116): a flag for byte 0, a unary length class, then the
// digits of m = byte + 1 below its leading one.
struct acbin {
  uint16_t flag;
  uint16_t u[8];
  uint16_t m[8][32];
};

static inline void acbininit(acbin* b) {
  b->flag = 8192;
  for (unsigned i = 0; i < 8; i++) {
    b->u[i] = ACPINIT;
    for (unsigned j = 0; j < 32; j++) b->m[i][j] = ACPINIT;
  }
}
