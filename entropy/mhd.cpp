#include "mhd.h"

#include <immintrin.h>

#include <cstddef>

#include "mh.h"

// Gathering a lane's entries into vector registers for one wide store costs more
// than the stores: the lookup loop keeps them scalar.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif

// Counts the codes of each length; -1 unless the lengths form a complete code
// (only a complete code fills every table entry, and the encoder writes no other).
static int lencount(const unsigned char* lengths, unsigned n, unsigned nlen[HFMAXLEN + 1]) {
  if (n > 256) return -1;
  uint32_t space = 0;
  for (unsigned s = 0; s < n; s++) {
    unsigned l = lengths[s];
    if (l > HFMAXLEN) return -1;
    if (l) {
      nlen[l]++;
      space += HFTAB >> l;
    }
  }
  return space == HFTAB ? 0 : -1;
}

int mhdectab(const unsigned char* lengths, unsigned n, unsigned, hfdent* table) {
  unsigned nlen[HFMAXLEN + 1] = {};
  if (lencount(lengths, n, nlen) < 0) return -1;
  unsigned next[HFMAXLEN + 1];
  next[1] = 0;
  for (unsigned l = 2; l <= HFMAXLEN; l++) next[l] = (next[l - 1] + nlen[l - 1]) << 1;
  for (unsigned s = 0; s < n; s++) {
    unsigned l = lengths[s];
    if (!l) continue;
    unsigned shift = HFMAXLEN - l;
    hfdent e = {(uint8_t)l, (uint8_t)s};
    hfdent* d = table + (next[l]++ << shift);
    unsigned cnt = 1u << shift;
    if (cnt >= 4) {
      // Codes of 10 bits or fewer cover 4 entries or more: 8 bytes per store.
      uint16_t one;
      std::memcpy(&one, &e, 2);
      uint64_t four = one * 0x0001000100010001ull;
      for (unsigned j = 0; j < cnt; j += 4) mhst64((unsigned char*)(d + j), four);
    } else {
      for (unsigned j = 0; j < cnt; j++) d[j] = e;
    }
  }
  return 0;
}

int mhdectabc(const unsigned char* lengths, unsigned n, hfdtabc* t) {
  unsigned nlen[HFMAXLEN + 1] = {};
  if (lencount(lengths, n, nlen) < 0) return -1;
  unsigned code = 0, index = 0;
  for (unsigned l = 0; l <= 13; l++) t->limit[l] = 0, t->first[l] = 0;
  for (unsigned l = 1; l <= HFMAXLEN; l++) {
    t->first[l] = (int16_t)((int)index - (int)code);
    unsigned shift = HFMAXLEN - l;
    for (unsigned j = code << shift; j < (code + nlen[l]) << shift; j++) t->len[j] = (uint8_t)l;
    code += nlen[l];
    t->limit[l] = (uint16_t)(code << shift);
    index += nlen[l];
    code <<= 1;
  }
  t->nsym = 0;
  for (unsigned l = 1; l <= HFMAXLEN; l++)
    for (unsigned s = 0; s < n; s++)
      if (lengths[s] == l) t->sym[t->nsym++] = (uint8_t)s;
  return 0;
}

int mhdini(hfreader* r, const unsigned char* head, size_t avail) {
  uint32_t w[4] = {HFHEAD, HFHEAD, HFHEAD, HFHEAD};
  if (avail >= HFHEAD)
    for (unsigned k = 0; k < 4; k++) w[k] = mhld32(head + 4 * k);
  r->head = head;
  r->bad = !(avail >= HFHEAD && HFHEAD <= w[3] && w[3] <= w[2] && w[2] <= w[1] && w[1] <= w[0] && w[0] <= avail);
  if (r->bad) {
    for (unsigned k = 0; k < 4; k++) w[k] = HFHEAD;
  }
  // Body k runs from the end of body k + 1 (body 3 from the head's end) to w[k].
  for (unsigned k = 0; k < 4; k++) {
    r->pos[k] = head + w[k] - 8;
    r->start[k] = head + (k == 3 ? (uint32_t)HFHEAD : w[k + 1]);
    r->win[k].w = 0;
    r->win[k].used = 0;
  }
  return r->bad ? -1 : 0;
}

// Two-symbol decode entry, indexed by the next 12 bits of a stream: byte 0 the bits
// the entry takes, byte 1 the first symbol, byte 2 the second, and bit 31 set when
// there are two (both codes fit in the 12 bits). The lane loops take two symbols
// with one lookup.
enum : uint32_t { PAIR = 1u << 31 };

static inline uint32_t pairent(unsigned len, unsigned sym) { return len | sym << 8; }

// Builds the two-symbol table from m code lengths (none above 12) and their counts
// by length; -1 when they are no complete code.
static int pairtab(const unsigned char* lengths, unsigned m, const unsigned nlen[HFMAXLEN + 1], uint32_t* tab) {
  uint32_t space = 0;
  for (unsigned l = 1; l <= HFMAXLEN; l++) space += nlen[l] << (HFMAXLEN - l);
  if (space != HFTAB) return -1;
  // Symbols in canonical order, and lim[l]: the table entries under codes of length <= l.
  unsigned at[HFMAXLEN + 2];
  uint32_t lim[HFMAXLEN + 1];
  at[1] = 0;
  lim[0] = 0;
  for (unsigned l = 1; l <= HFMAXLEN; l++) {
    at[l + 1] = at[l] + nlen[l];
    lim[l] = lim[l - 1] + (nlen[l] << (HFMAXLEN - l));
  }
  unsigned char sorted[256];
  unsigned fill[HFMAXLEN + 1];
  for (unsigned l = 1; l <= HFMAXLEN; l++) fill[l] = at[l];
  for (unsigned s = 0; s < m; s++)
    if (lengths[s]) sorted[fill[lengths[s]]++] = (uint8_t)s;
  unsigned lmin = 1;
  while (!nlen[lmin]) lmin++;

  // tmpl[j]: the second code read from the r bits j that follow a first code of
  // 12 - r bits (its length and symbol, and the pair bit), or 0 when the code read
  // there is longer than r bits. Built for the widest r, then halved down.
  alignas(16) uint32_t tmpl[1u << (HFMAXLEN - 1)];
  unsigned r = HFMAXLEN - lmin;
  {
    uint32_t* d = tmpl;
    for (unsigned i = 0; i < at[r + 1]; i++) {
      const unsigned l2 = lengths[sorted[i]];
      const uint32_t e = l2 | (uint32_t)sorted[i] << 16 | PAIR, cnt = 1u << (r - l2);
      if (cnt >= 4) {
        const __m128i v = _mm_set1_epi32((int)e);
        for (uint32_t j = 0; j < cnt; j += 4) _mm_store_si128((__m128i*)(d + j), v);
      } else {
        for (uint32_t j = 0; j < cnt; j++) d[j] = e;
      }
      d += cnt;
    }
    for (uint32_t* z = tmpl + (1u << r); d < z; d++) *d = 0;
  }
  for (unsigned l1 = lmin; l1 <= HFMAXLEN; l1++) {
    for (; r > HFMAXLEN - l1; r--) {
      // Every other entry, of codes no longer than r - 1 bits.
      const uint32_t half = 1u << (r - 1);
      uint32_t j = 0;
      if (half >= 4) {
        const __m128i low = _mm_set1_epi32(0xff), most = _mm_set1_epi32((int)r - 1);
        for (; j < half; j += 4) {
          __m128 a = _mm_castsi128_ps(_mm_load_si128((const __m128i*)(tmpl + 2 * j)));
          __m128 b = _mm_castsi128_ps(_mm_load_si128((const __m128i*)(tmpl + 2 * j + 4)));
          __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
          __m128i longer = _mm_cmpgt_epi32(_mm_and_si128(even, low), most);
          _mm_store_si128((__m128i*)(tmpl + j), _mm_andnot_si128(longer, even));
        }
      }
      for (; j < half; j++) tmpl[j] = (tmpl[2 * j] & 0xff) <= r - 1 ? tmpl[2 * j] : 0;
    }
    // Each first code of this length takes 2^r entries: the template plus its own part.
    const uint32_t size = 1u << r;
    uint32_t* d = tab + lim[l1 - 1];
    for (unsigned i = at[l1]; i < at[l1 + 1]; i++, d += size) {
      const uint32_t c = pairent(l1, sorted[i]);
      if (size >= 4) {
        const __m128i v = _mm_set1_epi32((int)c);
        for (uint32_t j = 0; j < size; j += 4)
          _mm_storeu_si128((__m128i*)(d + j), _mm_add_epi32(_mm_load_si128((const __m128i*)(tmpl + j)), v));
      } else {
        for (uint32_t j = 0; j < size; j++) d[j] = tmpl[j] + c;
      }
    }
  }
  return 0;
}

// Bit state of the four streams during the groups: the window of stream k starts
// at head + boff[k] - (pos[k] >> 3), and pos[k] & 7 of its top bits are used.
struct hflanes {
  const unsigned char* head;
  size_t boff[4];
  uint64_t pos[4];
};

// Rows hold the groups of a default block (11264 bytes) and the unpairing's spill;
// runs of up to RUNMAX lookup rounds are unpaired at once.
enum { SEGGROUPS = 704, SEGSYMS = 4 * SEGGROUPS, ROW = SEGSYMS + 16, RUNMAX = 16 };

static inline void st16(unsigned char* p, uint32_t v) {
  uint16_t h = (uint16_t)v;
  std::memcpy(p, &h, 2);
}

// A window's lowest bit is never read (at most 55 bits are used before the next
// refill): set, it marks how far the window has been shifted.
static inline uint64_t window(const unsigned char* q, unsigned used) { return (mhld64(q) | 1) << used; }

// The symbols of n entries (n a multiple of 4) written from p on; returns the new end.
// Stores may reach 12 bytes past it.
template <bool Wide>
static inline __attribute__((always_inline)) unsigned char* unpair(const uint32_t* e, uint32_t n,
                                                                   unsigned char* p);

template <>
inline __attribute__((always_inline)) unsigned char* unpair<false>(const uint32_t* e, uint32_t n, unsigned char* p) {
  for (uint32_t i = 0; i < n; i++) {
    st16(p, e[i] >> 8);
    p += 1 + (e[i] >> 31);
  }
  return p;
}

// Shuffles that gather bytes 1 (and 2 of a pair) of four entries, by their pair bits.
struct pairshuf {
  alignas(16) uint8_t m[16][16];
  uint8_t n[16];
};

static constexpr pairshuf mkpairshuf() {
  pairshuf s{};
  for (unsigned m = 0; m < 16; m++) {
    unsigned n = 0;
    for (unsigned j = 0; j < 4; j++) {
      s.m[m][n++] = (uint8_t)(4 * j + 1);
      if ((m >> j) & 1) s.m[m][n++] = (uint8_t)(4 * j + 2);
    }
    s.n[m] = (uint8_t)n;
    while (n < 16) s.m[m][n++] = 0x80;
  }
  return s;
}

static constexpr pairshuf PAIRSHUF = mkpairshuf();

// Called once per run of lookups: the shuffle needs a build of its own.
__attribute__((target("ssse3"))) static unsigned char* unpairwide(const uint32_t* e, uint32_t n, unsigned char* p) {
  for (uint32_t i = 0; i < n; i += 4) {
    __m128i v = _mm_loadu_si128((const __m128i*)(e + i));
    unsigned m = (unsigned)_mm_movemask_ps(_mm_castsi128_ps(v));
    _mm_storeu_si128((__m128i*)p, _mm_shuffle_epi8(v, _mm_load_si128((const __m128i*)PAIRSHUF.m[m])));
    p += PAIRSHUF.n[m];
  }
  return p;
}

template <>
inline __attribute__((always_inline)) unsigned char* unpair<true>(const uint32_t* e, uint32_t n, unsigned char* p) {
  return unpairwide(e, n, p);
}

// Row bytes from..to of four rows into the output of their groups at o: byte i of
// row k is byte 4i + k (Rev: counted back from o). from is a multiple of 16.
template <bool Rev>
static inline void weave(const unsigned char (*rows)[ROW], uint32_t from, uint32_t to, unsigned char* o) {
  uint32_t i = from;
  if (!Rev) {
    for (; i + 16 <= to; i += 16) {
      __m128i a = _mm_load_si128((const __m128i*)(rows[0] + i));
      __m128i b = _mm_load_si128((const __m128i*)(rows[1] + i));
      __m128i c = _mm_load_si128((const __m128i*)(rows[2] + i));
      __m128i d = _mm_load_si128((const __m128i*)(rows[3] + i));
      __m128i ablo = _mm_unpacklo_epi8(a, b), abhi = _mm_unpackhi_epi8(a, b);
      __m128i cdlo = _mm_unpacklo_epi8(c, d), cdhi = _mm_unpackhi_epi8(c, d);
      _mm_storeu_si128((__m128i*)(o + 4 * i), _mm_unpacklo_epi16(ablo, cdlo));
      _mm_storeu_si128((__m128i*)(o + 4 * i + 16), _mm_unpackhi_epi16(ablo, cdlo));
      _mm_storeu_si128((__m128i*)(o + 4 * i + 32), _mm_unpacklo_epi16(abhi, cdhi));
      _mm_storeu_si128((__m128i*)(o + 4 * i + 48), _mm_unpackhi_epi16(abhi, cdhi));
    }
    for (; i < to; i++)
      for (unsigned k = 0; k < 4; k++) o[4 * i + k] = rows[k][i];
  } else {
    for (; i < to; i++)
      for (unsigned k = 0; k < 4; k++) o[-1 - (ptrdiff_t)(4 * i + k)] = rows[k][i];
  }
}

// Decodes the groups lane by lane: each stream's symbols of up to SEGGROUPS groups go
// to its own row of rows, and the rows are interleaved into the output. The lookups
// keep their entries (a fixed number per stream) and unpair them into the rows
// afterwards, so the lookup chains carry nothing but the windows. One refill per four
// lookups; while every stream is far enough above the head and from the end of its
// row, the refills and stores need no check.
template <bool Rev, bool Wide>
static inline __attribute__((always_inline)) int groupsbody(const uint32_t* tab, const unsigned char* lengths,
                                                            hflanes* L, uint32_t groups, unsigned char* out) {
  alignas(16) unsigned char rows[4][ROW];
  alignas(16) uint32_t ents[4][4 * RUNMAX];
  const unsigned char* head = L->head;
  uint64_t t[4];
  const unsigned char* q[4];
  for (unsigned k = 0; k < 4; k++) {
    if ((L->pos[k] >> 3) > L->boff[k]) return -1;
    q[k] = head + L->boff[k] - (L->pos[k] >> 3);
    t[k] = window(q[k], (unsigned)(L->pos[k] & 7));
  }
  unsigned char* o = out;
  while (groups > 0) {
    const uint32_t sg = groups < SEGGROUPS ? groups : (uint32_t)SEGGROUPS;
    const uint32_t nsym = 4 * sg;
    unsigned char* p[4];
    for (unsigned k = 0; k < 4; k++) p[k] = rows[k];
    uint32_t done = 0;  // row bytes already in the output
    for (;;) {
      // Four lookups give at most 8 symbols and 48 bits (6 bytes) per stream.
      size_t it = RUNMAX;
      for (unsigned k = 0; k < 4; k++) {
        size_t a = (size_t)(rows[k] + nsym - p[k]) / 8;
        size_t b = (size_t)(q[k] - head) / 6;
        a = a < b ? a : b;
        it = a < it ? a : it;
      }
      if (it == 0) break;
      for (size_t i = 0; i < it; i++) {
        for (unsigned j = 0; j < 4; j++) {
          for (unsigned k = 0; k < 4; k++) {
            uint32_t x = tab[t[k] >> (64 - HFMAXLEN)];
            ents[k][4 * i + j] = x;
            t[k] <<= x & 63;
          }
        }
        for (unsigned k = 0; k < 4; k++) {
          unsigned c = (unsigned)__builtin_ctzll(t[k]);
          q[k] -= c >> 3;
          t[k] = window(q[k], c & 7);
        }
        if ((i & 7) == 0)
          for (unsigned k = 0; k < 4; k++) __builtin_prefetch((const void*)((uintptr_t)q[k] - 320));
      }
      for (unsigned k = 0; k < 4; k++) p[k] = unpair<Wide>(ents[k], 4 * (uint32_t)it, p[k]);
      // Rows done in every lane go out now, spreading the output's stores over the block.
      size_t low = SIZE_MAX;
      for (unsigned k = 0; k < 4; k++) low = (size_t)(p[k] - rows[k]) < low ? (size_t)(p[k] - rows[k]) : low;
      low &= ~(size_t)15;
      if (low > done) {
        weave<Rev>(rows, done, (uint32_t)low, o);
        done = (uint32_t)low;
      }
    }
    // The last few symbols of each row, with a checked refill after each lookup.
    for (unsigned k = 0; k < 4; k++) {
      unsigned char* end = rows[k] + nsym;
      while (p[k] < end) {
        uint32_t x = tab[t[k] >> (64 - HFMAXLEN)];
        if (end - p[k] >= 2) {
          st16(p[k], x >> 8);
          p[k] += 1 + (x >> 31);
          t[k] <<= x & 63;
        } else {
          *p[k]++ = (unsigned char)(x >> 8);
          t[k] <<= lengths[(x >> 8) & 0xff];
        }
        unsigned c = (unsigned)__builtin_ctzll(t[k]);
        if ((size_t)(c >> 3) > (size_t)(q[k] - head)) return -1;
        q[k] -= c >> 3;
        t[k] = window(q[k], c & 7);
      }
    }
    weave<Rev>(rows, done, nsym, o);
    o = Rev ? o - 4 * nsym : o + 4 * nsym;
    groups -= sg;
  }
  for (unsigned k = 0; k < 4; k++) {
    L->boff[k] = (size_t)(q[k] - head);
    L->pos[k] = (unsigned)__builtin_ctzll(t[k]);
  }
  return 0;
}

// One block of n bytes. Rev (the reverse-order twin): out is the end of the
// block, and the block is written from its end towards its start.
template <bool Rev, bool Wide>
static inline __attribute__((always_inline)) int blockbody(hfreader* r, uint32_t n, unsigned char* out) {
  if (r->bad) return -1;
  const unsigned char* head = r->head;
  hflanes L;
  L.head = head;
  for (unsigned k = 0; k < 4; k++) {
    L.boff[k] = (size_t)(r->pos[k] - head);
    L.pos[k] = r->win[k].used;
  }
  {
    // The block header, from stream 0: a window at off, u of its bits used.
    size_t off = L.boff[0];
    uint64_t w = r->win[0].w;
    unsigned u = r->win[0].used;
#define HF_REFILL()             \
  do {                          \
    size_t step_ = u >> 3;      \
    if (step_ > off) goto bad;  \
    off -= step_;               \
    u &= 7;                     \
    w = mhld64(head + off);     \
  } while (0)

    HF_REFILL();
    uint64_t t = w << u;
    if (t >> 63) {
      std::memset(Rev ? out - n : out, (int)((t >> 55) & 0xff), n);
      L.boff[0] = off;
      L.pos[0] = u + 9;
      goto done;
    }
    unsigned m;
    if ((t >> 62) & 1) {
      m = (unsigned)((t >> 54) & 0xff) + 1;
      u += 10;
    } else {
      m = 256;
      u += 2;
    }

    unsigned char len[256];
    unsigned nlen[16] = {};  // lengths counted by value
    int prev = -1;
    for (unsigned i = 0; i < m;) {
      // A length and the longest gamma code take at most 19 bits.
      if (u > 64 - 19) HF_REFILL();
      t = w << u;
      unsigned l = (unsigned)(t >> 60);
      u += 4;
      if (l != 15) {
        if (l > HFMAXLEN) goto bad;
        len[i++] = (unsigned char)l;
        nlen[l]++;
        prev = (int)l;
        continue;
      }
      // A repeat: gamma(x) follows, and x + 1 entries take the previous length.
      if (prev < 0) goto bad;
      t <<= 4;
      unsigned z = t ? (unsigned)__builtin_clzll(t) : 64;
      if (z > 7) goto bad;
      uint32_t x = (uint32_t)(t >> (63 - 2 * z));
      u += 2 * z + 1;
      if (x >= m - i) goto bad;
      std::memset(len + i, prev, x + 1);
      nlen[prev] += x + 1;
      i += x + 1;
    }
#undef HF_REFILL
    L.boff[0] = off;
    L.pos[0] = u;

    uint32_t tab[HFTAB];
    if (pairtab(len, m, nlen, tab)) goto bad;
    const uint32_t groups = n / 16;
    unsigned char* o = Rev ? out - 16 * groups : out + 16 * groups;
    if (groups > 0) {
      if (groupsbody<Rev, Wide>(tab, len, &L, groups, out)) goto bad;
    }
    // The tail from stream 0, one symbol per lookup.
    const uint64_t boff0 = L.boff[0];
    uint64_t pos0 = L.pos[0];
    for (uint32_t j = 0; j < n % 16; j++) {
      if ((pos0 >> 3) > boff0) goto bad;
      uint64_t tt = mhld64(head + boff0 - (pos0 >> 3)) << (pos0 & 7);
      uint32_t x = tab[tt >> (64 - HFMAXLEN)];
      if (Rev)
        o[-1 - (int)j] = (unsigned char)(x >> 8);
      else
        o[j] = (unsigned char)(x >> 8);
      pos0 += len[(x >> 8) & 0xff];
    }
    L.pos[0] = pos0;
  }

done:
  // Bits used below a body's first byte belong to another body: the stream is damaged.
  for (unsigned k = 0; k < 4; k++) {
    uint64_t bytes = (L.pos[k] + 7) / 8;  // bytes of the window at boff holding used bits
    if (bytes > L.boff[k] + 8 || L.boff[k] + 8 - bytes < (size_t)(r->start[k] - head)) goto bad;
  }
  for (unsigned k = 0; k < 4; k++) {
    size_t off = L.boff[k] - (size_t)(L.pos[k] >> 3);
    r->pos[k] = head + off;
    r->win[k].w = mhld64(head + off);
    r->win[k].used = (uint32_t)(L.pos[k] & 7);
  }
  return 0;

bad:
  r->bad = 1;
  return -1;
}

// The block decoder is built twice: portable, and with BMI2's shifts and SSSE3's
// shuffles where the processor has BMI2 (the switch the encoder uses; every such
// processor has SSSE3).
template <bool Rev>
static int blockport(hfreader* r, uint32_t n, unsigned char* out) {
  return blockbody<Rev, false>(r, n, out);
}

template <bool Rev>
__attribute__((target("bmi2,ssse3"))) static int blockbmi2(hfreader* r, uint32_t n, unsigned char* out) {
  return blockbody<Rev, true>(r, n, out);
}

template <bool Rev>
static int hfblock(hfreader* r, uint32_t n, unsigned char* out) {
  return mhbmi2() ? blockbmi2<Rev>(r, n, out) : blockport<Rev>(r, n, out);
}

int mhddec_(hfreader* r, uint32_t n, unsigned char* out) { return hfblock<false>(r, n, out); }

int mhddeci_(hfreader* r, uint32_t n, unsigned char* end) { return hfblock<true>(r, n, end); }

int mhdecb(hfreader* r, uint32_t n, unsigned char* out) {
  if (n == 0) return r->bad ? -1 : 0;
  return mhddec_(r, n, out);
}

void mhdexit(hfreader* r) {
  for (unsigned k = 0; k < 4; k++) {
    r->pos[k] = r->pos[k] + 8 - (r->win[k].used + 7) / 8;
    r->win[k].used = 64;
    r->win[k].w = 0;
  }
}

const unsigned char* mhdec(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                           int outlen) {
  if (outlen <= 0) return in + inlen;
  hfreader r;
  if (mhdini(&r, in, inlen)) return nullptr;
  uint32_t left = (uint32_t)outlen;
  while (left > 0) {
    uint32_t m = (bsize == 0 || bsize > left) ? left : bsize;
    if (mhddec_(&r, m, out)) return nullptr;
    out += m;
    left -= m;
  }
  return in + inlen;
}

const unsigned char* mhdeci(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                            int outlen) {
  if (outlen <= 0) return in + inlen;
  if (inlen < 12) return nullptr;
  // Head: the ends of bodies 1, 2 and 3; body 0 ends with the stream.
  uint32_t w[4] = {inlen, mhld32(in), mhld32(in + 4), mhld32(in + 8)};
  if (!(12 <= w[3] && w[3] <= w[2] && w[2] <= w[1] && w[1] <= w[0])) return nullptr;
  hfreader r;
  r.head = in;
  r.bad = 0;
  for (unsigned k = 0; k < 4; k++) {
    r.pos[k] = in + w[k] - 8;
    r.start[k] = in + (k == 3 ? 12 : w[k + 1]);
    r.win[k].w = 0;
    r.win[k].used = 0;
  }
  uint32_t left = (uint32_t)outlen;
  unsigned char* end = out + outlen;
  while (left > 0) {
    uint32_t m = (bsize == 0 || bsize > left) ? left : bsize;
    if (mhddeci_(&r, m, end)) return nullptr;
    end -= m;
    left -= m;
  }
  return in + inlen;
}
