#include "mhd.h"

#include "mh.h"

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

// One block of n bytes. Rev (the reverse-order twin): out is the end of the
// block, and the block is written from its end towards its start.
template <bool Rev>
static int hfblock(hfreader* r, uint32_t n, unsigned char* out) {
  if (r->bad) return -1;
  const unsigned char* head = r->head;
  // Positions as offsets from the head, so the bound check needs no pointer below it.
  size_t off[4];
  uint64_t w[4];
  unsigned u[4];
  for (unsigned k = 0; k < 4; k++) {
    off[k] = (size_t)(r->pos[k] - head);
    w[k] = r->win[k].w;
    u[k] = r->win[k].used;
  }

#define HF_REFILL(k)                      \
  do {                                    \
    size_t step_ = u[k] >> 3;             \
    if (step_ > off[k]) goto bad;         \
    off[k] -= step_;                      \
    u[k] &= 7;                            \
    w[k] = mhld64(head + off[k]);         \
  } while (0)

  {
    HF_REFILL(0);
    uint64_t t = w[0] << u[0];
    if (t >> 63) {
      std::memset(Rev ? out - n : out, (int)((t >> 55) & 0xff), n);
      u[0] += 9;
      goto done;
    }
    unsigned m;
    if ((t >> 62) & 1) {
      m = (unsigned)((t >> 54) & 0xff) + 1;
      u[0] += 10;
    } else {
      m = 256;
      u[0] += 2;
    }

    unsigned char len[256];
    int prev = -1;
    for (unsigned i = 0; i < m;) {
      HF_REFILL(0);
      t = w[0] << u[0];
      unsigned L = (unsigned)(t >> 60);
      u[0] += 4;
      if (L != 15) {
        if (L > HFMAXLEN) goto bad;
        len[i++] = (unsigned char)L;
        prev = (int)L;
        continue;
      }
      // A repeat: gamma(x) follows, and x + 1 entries take the previous length.
      if (prev < 0) goto bad;
      t <<= 4;
      unsigned z = t ? (unsigned)__builtin_clzll(t) : 64;
      if (z > 7) goto bad;
      uint32_t x = (uint32_t)(t >> (63 - 2 * z));
      u[0] += 2 * z + 1;
      if (x >= m - i) goto bad;
      std::memset(len + i, prev, x + 1);
      i += x + 1;
    }
    hfdent tab[HFTAB];
    if (mhdectab(len, m, HFMAXLEN, tab)) goto bad;

    // One refill per stream and group: a group takes at most 48 bits of a stream,
    // so a refill steps down at most 6 bytes. While every stream is that far above
    // the head for each group left, the refills need no check.
    uint32_t groups = n / 16;
    unsigned char* o = out;
#define HF_GROUP(REFILL)                                   \
  do {                                                     \
    REFILL(0);                                             \
    REFILL(1);                                             \
    REFILL(2);                                             \
    REFILL(3);                                             \
    for (unsigned j = 0; j < 16; j += 4) {                 \
      for (unsigned k = 0; k < 4; k++) {                   \
        hfdent e = tab[(w[k] << u[k]) >> (64 - HFMAXLEN)]; \
        if (Rev)                                           \
          o[-1 - (int)(j + k)] = e.sym;                    \
        else                                               \
          o[j + k] = e.sym;                                \
        u[k] += e.len;                                     \
      }                                                    \
    }                                                      \
    o = Rev ? o - 16 : o + 16;                             \
  } while (0)
#define HF_FASTREFILL(k)          \
  do {                            \
    off[k] -= u[k] >> 3;          \
    u[k] &= 7;                    \
    w[k] = mhld64(head + off[k]); \
  } while (0)
    while (groups > 0) {
      size_t lowest = off[0];
      for (unsigned k = 1; k < 4; k++) lowest = off[k] < lowest ? off[k] : lowest;
      uint32_t fast = lowest / 6 < groups ? (uint32_t)(lowest / 6) : groups;
      groups -= fast;
      for (; fast > 0; fast--) HF_GROUP(HF_FASTREFILL);
      if (groups == 0) break;
      HF_GROUP(HF_REFILL);
      groups--;
    }
#undef HF_FASTREFILL
#undef HF_GROUP
    for (uint32_t j = 0; j < n % 16; j++) {
      HF_REFILL(0);
      hfdent e = tab[(w[0] << u[0]) >> (64 - HFMAXLEN)];
      if (Rev)
        o[-1 - (int)j] = e.sym;
      else
        o[j] = e.sym;
      u[0] += e.len;
    }
  }
#undef HF_REFILL

done:
  // Bits used below a body's first byte belong to another body: the stream is damaged.
  for (unsigned k = 0; k < 4; k++) {
    size_t low = off[k] + 8 - (u[k] + 7) / 8;  // used <= 63 after any block
    if (low < (size_t)(r->start[k] - head)) goto bad;
  }
  for (unsigned k = 0; k < 4; k++) {
    r->pos[k] = head + off[k];
    r->win[k].w = w[k];
    r->win[k].used = u[k];
  }
  return 0;

bad:
  r->bad = 1;
  return -1;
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
