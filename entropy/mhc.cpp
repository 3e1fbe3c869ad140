#include "mhc.h"

#include <cstdlib>

#include "mh.h"

std::atomic<int> hfbmi2{-1};

unsigned cntcalc(const unsigned char* in, uint32_t n, uint32_t* counts) {
  // One sub-histogram per byte lane, so runs of one value do not serialise on a
  // counter (four measure faster than eight: less to clear and add per block).
  uint32_t sub[4][256];
  std::memset(sub, 0, sizeof sub);
  uint32_t i = 0;
  for (; n - i >= 16; i += 16) {
    for (unsigned w = 0; w < 4; w++) {
      uint32_t v = mhld32(in + i + 4 * w);
      sub[0][v & 0xff]++;
      sub[1][(v >> 8) & 0xff]++;
      sub[2][(v >> 16) & 0xff]++;
      sub[3][v >> 24]++;
    }
  }
  for (; i < n; i++) sub[0][in[i]]++;
  // Row by row, so the sum runs over whole vectors.
  for (unsigned s = 0; s < 256; s++) counts[s] = sub[0][s];
  for (unsigned h = 1; h < 4; h++)
    for (unsigned s = 0; s < 256; s++) counts[s] += sub[h][s];
  unsigned top = 255;
  while (top > 0 && counts[top] == 0) top--;
  return top + 1;
}

// Sorts sym[0..k) by counts ascending; equal counts keep their order.
static void sortbycount(const uint32_t* counts, uint16_t* sym, unsigned k) {
  if (k <= 47) {
    for (unsigned a = 1; a < k; a++) {
      uint16_t s = sym[a];
      unsigned b = a;
      while (b > 0 && counts[sym[b - 1]] > counts[s]) {
        sym[b] = sym[b - 1];
        b--;
      }
      sym[b] = s;
    }
    return;
  }
  // Radix sort of keys count << 8 | symbol, 6 bits of the count per pass and
  // only as many passes as the largest count needs: least significant digit
  // first, each pass stable, so the whole sort is. The digit counts of all
  // passes come from one walk, as the order does not change them.
  uint64_t key[256], tmp[256];
  uint32_t maxc = 0;
  for (unsigned a = 0; a < k; a++) {
    key[a] = (uint64_t)counts[sym[a]] << 8 | sym[a];
    maxc = counts[sym[a]] > maxc ? counts[sym[a]] : maxc;
  }
  unsigned passes = 1;
  while (passes < 6 && (maxc >> (6 * passes)) != 0) passes++;
  unsigned pos[6][64];
  std::memset(pos, 0, sizeof pos[0] * passes);
  for (unsigned a = 0; a < k; a++)
    for (unsigned p = 0; p < passes; p++) pos[p][(key[a] >> (8 + 6 * p)) & 63]++;
  uint64_t* src = key;
  uint64_t* dst = tmp;
  for (unsigned p = 0; p < passes; p++) {
    unsigned run = 0;  // the start of each digit's run
    for (unsigned d = 0; d < 64; d++) {
      unsigned c = pos[p][d];
      pos[p][d] = run;
      run += c;
    }
    const unsigned shift = 8 + 6 * p;
    for (unsigned a = 0; a < k; a++) dst[pos[p][(src[a] >> shift) & 63]++] = src[a];
    uint64_t* t = src;
    src = dst;
    dst = t;
  }
  for (unsigned a = 0; a < k; a++) sym[a] = (uint16_t)(src[a] & 0xff);
}

unsigned mhenclen(const uint32_t* counts, unsigned n, unsigned maxlen, uint16_t* lens) {
  if (n > 256) n = 256;
  uint16_t sym[256];
  unsigned k = 0;
  for (unsigned s = 0; s < 256; s++) lens[s] = 0;
  for (unsigned s = 0; s < n; s++)
    if (counts[s]) sym[k++] = (uint16_t)s;
  if (k <= 1) {
    unsigned s = (k == 1 && sym[0] != 0) ? sym[0] : 1;
    lens[0] = 1;
    lens[s] = 1;
    return 1;
  }
  sortbycount(counts, sym, k);

  // Two-queue Huffman tree: internal nodes 0..k-2 in creation order; a leaf wins
  // ties. The picks are data-driven, so they are made without branches: an empty
  // queue shows an infinite weight, and parent[head] is written at every pick, the
  // last write before the node is taken being the one that counts. The front of
  // each queue is held with the entry behind it already loaded, so a pick waits
  // on a compare and a select rather than on a load.
  const uint64_t none = ~(uint64_t)0;
  uint64_t leafw[258];
  for (unsigned a = 0; a < k; a++) leafw[a] = counts[sym[a]];
  leafw[k] = leafw[k + 1] = none;
  uint64_t weight[256];
  uint16_t parent[256];
  unsigned leaf = 0, head = 0;
  uint64_t lw = leafw[0], nw = none;
  for (unsigned node = 0; node + 1 < k; node++) {
    uint64_t w = 0;
    for (unsigned t = 0; t < 2; t++) {
      uint64_t ln = leafw[leaf + 1];
      uint64_t nn = head + 1 < node ? weight[head + 1] : none;
      bool take = lw <= nw;
      parent[head] = (uint16_t)node;
      w += take ? lw : nw;
      leaf += take;
      head += !take;
      lw = take ? ln : lw;
      nw = take ? nw : nn;
    }
    weight[node] = w;
    nw = head == node ? w : nw;  // the new node fronts an empty queue
  }

  // Place internal nodes top-down; a node too deep takes the deepest free slot
  // above the limit but keeps its nominal depth, so its subtree follows it.
  int avail[32] = {};
  uint16_t depth[256];
  unsigned L = maxlen < 1 ? 1 : maxlen > 15 ? 15 : maxlen;  // avail[] bound
  avail[1] = 2;
  depth[k - 2] = 0;
  for (int node = (int)k - 3; node >= 0; node--) {
    unsigned d = depth[parent[node]] + 1u;
    depth[node] = (uint16_t)d;
    unsigned e = d;
    if (d >= L) {
      e = L - 1;
      while (e > 1 && avail[e] <= 0) e--;
    }
    avail[e]--;
    avail[e + 1] += 2;
  }

  // Shortest lengths to the highest counts.
  unsigned d = 1;
  for (int a = (int)k - 1; a >= 0; a--) {
    while (d < L && avail[d] <= 0) d++;
    lens[sym[a]] = (uint16_t)d;
    avail[d]--;
  }
  return maxlen;
}

unsigned mhenctab(const uint32_t* counts, unsigned n, unsigned maxlen, hfcode* codes) {
  uint16_t lens[256];
  unsigned r = mhenclen(counts, n, maxlen, lens);
  // Only symbols below n (or the two of the one-symbol table) have lengths;
  // absent ones are skipped rather than counted, which would chain every
  // increment through one counter.
  n = n > 256 ? 256 : n < 2 ? 2 : n;
  unsigned nlen[17] = {};
  for (unsigned s = 0; s < n; s++)
    if (lens[s]) nlen[lens[s]]++;
  unsigned next[17];
  next[1] = 0;
  for (unsigned l = 2; l <= 16; l++) next[l] = (next[l - 1] + nlen[l - 1]) << 1;
  std::memset(codes, 0, 256 * sizeof *codes);
  for (unsigned s = 0; s < n; s++) {
    if (!lens[s]) continue;
    codes[s].len = lens[s];
    codes[s].code = (uint16_t)next[lens[s]]++;
  }
  return r;
}

namespace {

// Streams coded side by side in one pass: two keep every state in registers, four spill.
enum { PAIR = 2 };



// One bit stream, written downwards: the accumulator is filled from its top and
// stored as the 8 bytes below pos, which then moves down by the whole bytes held.
struct hfw {
  unsigned char* pos;
  unsigned char* floor;  // lowest byte this stream may write
  unsigned char* top;    // end of the body
  uint64_t acc;
  unsigned nb;
};

struct hfenc {
  hfw w[4];
  unsigned char* heap[4];  // scratch bodies once a quarter of the region ran out
  bool scratch;
};

inline void put(hfw* w, uint32_t v, unsigned len) {
  w->acc |= (uint64_t)v << (64 - w->nb - len);
  w->nb += len;
}

inline void store(hfw* w) {
  mhst64(w->pos - 8, w->acc);
  unsigned bytes = w->nb >> 3;
  w->pos -= bytes;
  w->acc <<= bytes * 8;
  w->nb &= 7;
}

// Elias gamma of v >= 1: floor(log2 v) zeros, then v.
inline void putgamma(hfw* w, uint32_t v) {
  unsigned fl = 31 - (unsigned)__builtin_clz(v);
  put(w, v, 2 * fl + 1);
}

inline void putsym(hfw* w, const uint64_t* top, unsigned char c) {
  unsigned len = top[c] & 63;
  put(w, (uint32_t)(top[c] >> (64 - len)), len);
}

// The groups of 16 bytes of a block of m bytes (Rev: read from the block's end),
// one store per stream and group. The streams are independent chains, coded a
// pair at a time so their work overlaps; the block is in cache from the histogram.
// Each code comes from a 64-bit entry that holds it at the top and its length in
// the low 6 bits: the four codes of a group join with shifts by running sums of
// whole entries (a shift uses only the low 6 bits of its count), the lengths' bits
// are cleared once, and only the final shift waits on the pending count.
template <bool Rev>
__attribute__((always_inline)) inline void putgroups(hfenc* e, const uint64_t* top, const unsigned char* blk,
                                                     uint32_t m) {
  const uint32_t groups = m / 16;
  for (unsigned s = 0; s < 4; s += PAIR) {
    uint64_t acc[PAIR], nb[PAIR];
    unsigned char* pos[PAIR];
    for (unsigned k = 0; k < PAIR; k++) {
      acc[k] = e->w[s + k].acc;
      nb[k] = e->w[s + k].nb;
      pos[k] = e->w[s + k].pos;
    }
    for (uint32_t gi = 0; gi < groups; gi++) {
      for (unsigned k = 0; k < PAIR; k++) {
        uint64_t t[4];
        for (unsigned i = 0; i < 4; i++) {
          size_t j = 16 * (size_t)gi + s + k + 4 * i;  // byte s + k + 4i of the group
          t[i] = top[Rev ? blk[m - 1 - j] : blk[j]];
        }
        // The group's codes joined at the top of x, then placed below the pending bits.
        uint64_t l1 = t[0], l2 = l1 + t[1], l3 = l2 + t[2], l4 = l3 + t[3];
        uint64_t x = (t[0] | t[1] >> (l1 & 63) | t[2] >> (l2 & 63) | t[3] >> (l3 & 63)) & ~(uint64_t)63;
        acc[k] |= x >> nb[k];
        mhst64(pos[k] - 8, acc[k]);
        uint64_t s4 = nb[k] + (l4 & 63);  // at most 7 + 48
        pos[k] -= s4 >> 3;
        acc[k] <<= s4 & 0x38;
        nb[k] = s4 & 7;
      }
    }
    for (unsigned k = 0; k < PAIR; k++) {
      e->w[s + k].acc = acc[k];
      e->w[s + k].nb = (unsigned)nb[k];
      e->w[s + k].pos = pos[k];
    }
  }
}

// The same loop with BMI2's shifts, which take their count in any register.
template <bool Rev>
__attribute__((target("bmi2"))) void putgroupsbmi2(hfenc* e, const uint64_t* top, const unsigned char* blk,
                                                   uint32_t m) {
  putgroups<Rev>(e, top, blk, m);
}

// The canonical codes of lens[0..n) as coding entries: the code at the top, its
// length in the low 6 bits, 0 for an absent symbol.
void toptab(const uint16_t* lens, unsigned n, uint64_t* top) {
  unsigned nlen[HFMAXLEN + 2] = {};
  for (unsigned s = 0; s < n; s++) nlen[lens[s]]++;
  uint64_t next[HFMAXLEN + 1];
  next[1] = 0;
  for (unsigned l = 2; l <= HFMAXLEN; l++) next[l] = (next[l - 1] + nlen[l - 1]) << 1;
  for (unsigned s = 0; s < n; s++) {
    unsigned l = lens[s];
    top[s] = l ? next[l]++ << (64 - l) | l : 0;
  }
}

template <bool Rev>
void codegroups(hfenc* e, const uint64_t* top, const unsigned char* blk, uint32_t m) {
  if (mhbmi2())
    putgroupsbmi2<Rev>(e, top, blk, m);
  else
    putgroups<Rev>(e, top, blk, m);
}

// Moves stream k's body into a heap area with at least need + 8 free bytes below it.
bool regrow(hfenc* e, unsigned k, uint64_t need) {
  hfw* w = &e->w[k];
  size_t len = (size_t)(w->top - w->pos);
  size_t cap = (size_t)(w->top - w->floor);
  size_t want = len + need + 64;
  if (e->scratch && cap * 2 > want) want = cap * 2;
  unsigned char* mem = (unsigned char*)std::malloc(want);
  if (!mem) return false;
  std::memcpy(mem + want - len, w->pos, len);
  if (e->heap[k]) std::free(e->heap[k]);
  e->heap[k] = mem;
  w->floor = mem;
  w->top = mem + want;
  w->pos = w->top - len;
  return true;
}

// Before a block: makes room for need[k] bytes (plus the 8 of a store) in every
// stream. The first shortfall moves all four streams to scratch, so the final
// assembly never copies a body over one not yet copied.
bool makeroom(hfenc* e, const uint64_t* need) {
  for (unsigned k = 0; k < 4; k++) {
    hfw* w = &e->w[k];
    if ((uint64_t)(w->pos - w->floor) >= need[k] + 8) continue;
    if (!e->scratch) {
      for (unsigned j = 0; j < 4; j++)
        if (!regrow(e, j, need[j])) return false;
      e->scratch = true;
      return true;
    }
    if (!regrow(e, k, need[k])) return false;
  }
  return true;
}

void freeheap(hfenc* e) {
  for (unsigned k = 0; k < 4; k++) std::free(e->heap[k]);
}

}  // namespace

// The encoder of both layouts. The reverse-order twin codes the input from its
// end (blocks cut from the end, each block's bytes last to first), has a 12-byte
// head without the total length, and takes its quarters from the whole region.
static unsigned char* hfencode(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                               unsigned char* outend, bool rev) {
  const size_t headlen = rev ? 12 : HFHEAD;
  if ((size_t)(outend - out) < headlen) return out;
  size_t q = (size_t)(outend - (out + (rev ? 0 : HFHEAD))) / 4;
  hfenc e;
  for (unsigned k = 0; k < 4; k++) {
    e.w[k].top = e.w[k].pos = outend - k * q;
    e.w[k].floor = outend - (k + 1) * q;
    e.w[k].acc = 0;
    e.w[k].nb = 0;
    e.heap[k] = nullptr;
  }
  e.scratch = false;

  uint32_t counts[256];
  uint16_t lens[256];
  uint64_t top[256];  // the block's bytes are below n
  const unsigned char* p = in;
  uint32_t left = inlen;
  while (left > 0) {
    uint32_t m = (bsize == 0 || bsize > left) ? left : bsize;
    uint64_t groups = m / 16, tail = m % 16;
    // Room bounds: a code-length list costs at most 4 bits per entry and 23 bits
    // per run of equal lengths (at most 2m + 1 runs); codes are at most 12 bits.
    uint64_t listbits = 23 * (2 * (uint64_t)m + 1);
    if (listbits > 1024) listbits = 1024;
    uint64_t need[4];
    need[0] = (10 + listbits + 12 * (groups * 4 + tail)) / 8 + 1;
    need[1] = need[2] = need[3] = (12 * groups * 4) / 8 + 1;
    if (!makeroom(&e, need)) {
      freeheap(&e);
      return out;
    }

    // Reversed, the block is in[left - m, left) read backwards.
    const unsigned char* blk = rev ? in + (left - m) : p;
    unsigned n = cntcalc(blk, m, counts);
    hfw* w0 = &e.w[0];
    if (counts[n - 1] == m) {
      put(w0, 0x100 | (n - 1), 9);
      store(w0);
    } else {
      mhenclen(counts, n, HFMAXLEN, lens);
      toptab(lens, n, top);
      if (n == 256)
        put(w0, 0, 2);
      else
        put(w0, 0x100 | (n - 1), 10);
      store(w0);
      for (unsigned i = 0; i < n;) {
        unsigned L = lens[i];
        unsigned r = 0;
        while (i + 1 + r < n && lens[i + 1 + r] == L) r++;
        put(w0, L, 4);
        if (r == 0) {
          i++;
        } else if (r == 1) {
          put(w0, L, 4);
          i += 2;
        } else {
          put(w0, 15, 4);
          putgamma(w0, r - 1);
          i += r + 1;
        }
        store(w0);
      }
      if (rev)
        codegroups<true>(&e, top, blk, m);
      else
        codegroups<false>(&e, top, blk, m);
      for (uint64_t t = 0; t < tail; t++) {
        putsym(w0, top, rev ? blk[m - 1 - (16 * groups + t)] : p[16 * groups + t]);
        store(w0);
      }
    }
    p += m;
    left -= m;
  }

  // Complete each last partial byte with zeros; makeroom left at least 8 bytes.
  size_t len[4];
  size_t total = headlen;
  for (unsigned k = 0; k < 4; k++) {
    hfw* w = &e.w[k];
    if (w->nb) *--w->pos = (unsigned char)(w->acc >> 56);
    len[k] = (size_t)(w->top - w->pos);
    total += len[k];
  }
  if (total > (size_t)(outend - out) || total > UINT32_MAX) {
    freeheap(&e);
    return out;
  }
  // Bodies 3, 2, 1, 0 in turn; in place each destination lies below the sources still to move.
  unsigned char* d = out + headlen;
  uint32_t end[4];
  for (int k = 3; k >= 0; k--) {
    std::memmove(d, e.w[k].pos, len[k]);
    d += len[k];
    end[k] = (uint32_t)(d - out);
  }
  if (rev)
    for (unsigned k = 1; k < 4; k++) mhst32(out + 4 * (k - 1), end[k]);
  else
    for (unsigned k = 0; k < 4; k++) mhst32(out + 4 * k, end[k]);
  freeheap(&e);
  return d;
}

unsigned char* mheenc(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                      unsigned char* outend) {
  return hfencode(in, inlen, bsize, out, outend, false);
}

unsigned char* mheencr(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                       unsigned char* outend) {
  return hfencode(in, inlen, bsize, out, outend, true);
}
