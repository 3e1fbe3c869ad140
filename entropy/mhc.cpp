#include "mhc.h"

#include <immintrin.h>

#include <cstdlib>

#include "mh.h"

std::atomic<int> hfbmi2{-1};
std::atomic<int> hfavx2{-1};

namespace {

// The byte counts of a block by bit stream: the bytes g[0..gn) (whole groups of
// 16) by position mod 4, then the t bytes at tail into sub[tl]. One table per
// lane also keeps runs of one value from serialising on a counter.
void lanecount(const unsigned char* g, uint32_t gn, const unsigned char* tail, uint32_t t, unsigned tl,
               uint32_t sub[4][256]) {
  std::memset(sub, 0, 4 * sizeof sub[0]);
  for (uint32_t i = 0; i < gn; i += 16) {
    // A page ahead, which the hardware's own prefetch does not cross (the address
    // may lie past the input: a prefetch does not fault).
    if ((i & 63) == 0) __builtin_prefetch((const void*)((uintptr_t)(g + i) + 4096));
    for (unsigned w = 0; w < 4; w++) {
      uint32_t v = mhld32(g + i + 4 * w);
      sub[0][v & 0xff]++;
      sub[1][(v >> 8) & 0xff]++;
      sub[2][(v >> 16) & 0xff]++;
      sub[3][v >> 24]++;
    }
  }
  for (uint32_t i = 0; i < t; i++) sub[tl][tail[i]]++;
}

// Bit s % 64 of mask[s / 64] is set when counts[s] is not 0; made 16 counts at a time.
void present(const uint32_t* counts, uint64_t* mask) {
  const __m128i z = _mm_setzero_si128();
  for (unsigned w = 0; w < 4; w++) {
    uint64_t m = 0;
    for (unsigned q = 0; q < 4; q++) {
      const __m128i* c = (const __m128i*)(counts + 64 * w + 16 * q);
      __m128i zero[4];  // all-ones where a count is 0
      for (unsigned i = 0; i < 4; i++) zero[i] = _mm_cmpeq_epi32(_mm_loadu_si128(c + i), z);
      __m128i packed = _mm_packs_epi16(_mm_packs_epi32(zero[0], zero[1]), _mm_packs_epi32(zero[2], zero[3]));
      m |= (uint64_t)(~(unsigned)_mm_movemask_epi8(packed) & 0xffffu) << (16 * q);
    }
    mask[w] = m;
  }
}

// counts = the sum of the four; returns the highest byte value present + 1 (at least 1).
unsigned sumlanes(uint32_t sub[4][256], uint32_t* counts) {
  // Row by row, so the sum runs over whole vectors.
  for (unsigned s = 0; s < 256; s++) counts[s] = sub[0][s];
  for (unsigned h = 1; h < 4; h++)
    for (unsigned s = 0; s < 256; s++) counts[s] += sub[h][s];
  uint64_t mask[4];
  present(counts, mask);
  mask[0] &= ~(uint64_t)1;  // count 0 is not looked at
  for (int w = 3; w >= 0; w--)
    if (mask[w]) return 64 * (unsigned)w + 64 - (unsigned)__builtin_clzll(mask[w]);
  return 1;
}

}  // namespace

unsigned cntcalc(const unsigned char* in, uint32_t n, uint32_t* counts) {
  uint32_t sub[4][256];
  uint32_t gn = n & ~15u;
  lanecount(in, gn, in + gn, n - gn, 0, sub);
  return sumlanes(sub, counts);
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
  for (unsigned s = 0; s < n; s++) {  // without a branch on each count
    sym[k] = (uint16_t)s;
    k += counts[s] != 0;
  }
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
  // last write before the node is taken being the one that counts. Each queue's
  // first two weights are held in registers and the third is loaded ahead, so a
  // pick waits only on a compare and the selects.
  const uint64_t none = ~(uint64_t)0;
  uint64_t leafw[259];
  for (unsigned a = 0; a < k; a++) leafw[a] = counts[sym[a]];
  leafw[k] = leafw[k + 1] = leafw[k + 2] = none;
  uint64_t weight[256];
  uint16_t parent[256];
  unsigned leaf = 0, head = 0;
  uint64_t l0 = leafw[0], l1 = leafw[1], n0 = none, n1 = none;
  for (unsigned node = 0; node + 1 < k; node++) {
    uint64_t w = 0;
    for (unsigned t = 0; t < 2; t++) {
      uint64_t l2 = leafw[leaf + 2];
      uint64_t n2 = head + 2 < node ? weight[head + 2] : none;
      bool take = l0 <= n0;
      parent[head] = (uint16_t)node;
      w += take ? l0 : n0;
      leaf += take;
      head += !take;
      l0 = take ? l1 : l0;
      l1 = take ? l2 : l1;
      n0 = take ? n0 : n1;
      n1 = take ? n1 : n2;
    }
    weight[node] = w;
    // The new node joins the node queue at its end.
    n1 = head + 1 == node ? w : n1;
    n0 = head == node ? w : n0;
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
  uint64_t acc;
  unsigned nb;
};

struct hfenc {
  hfw w[4];
  unsigned char* spare[4];  // where a stream's last bytes are coded, or null
  unsigned char* base[4];   // the body bytes they belong to
  size_t rest[4];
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

inline void putsym(hfw* w, const uint64_t* top, unsigned char c) {
  unsigned len = top[c] & 63;
  put(w, (uint32_t)(top[c] >> (64 - len)), len);
}

// The groups of 16 bytes of a block of m bytes (Rev: read from the block's end),
// one store per stream and group. The streams are independent chains, coded a
// pair at a time so their work overlaps.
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
        uint64_t s4 = nb[k] + l4;  // low 6 bits at most 7 + 48, code bits above
        uint64_t c = s4 & 0x38;
        pos[k] -= c >> 3;
        acc[k] <<= c;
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

// The same groups with the four streams in the four 64-bit lanes of AVX2
// registers: the entries of byte i of each stream's share of a group fill one
// register, and the joins, shifts and counts run on all four streams at once.
template <bool Rev>
__attribute__((target("avx2,bmi2"))) void putgroupsavx2(hfenc* e, const uint64_t* top, const unsigned char* blk,
                                                      uint32_t m) {
  const uint32_t groups = m / 16;
  __m256i acc = _mm256_set_epi64x((long long)e->w[3].acc, (long long)e->w[2].acc, (long long)e->w[1].acc,
                                  (long long)e->w[0].acc);
  __m256i nb = _mm256_set_epi64x(e->w[3].nb, e->w[2].nb, e->w[1].nb, e->w[0].nb);
  __m256i pos = _mm256_set_epi64x((long long)e->w[3].pos, (long long)e->w[2].pos, (long long)e->w[1].pos,
                                  (long long)e->w[0].pos);
  const __m256i m63 = _mm256_set1_epi64x(63), m38 = _mm256_set1_epi64x(0x38), m7 = _mm256_set1_epi64x(7);
  const __m256i eight = _mm256_set1_epi64x(8);
  for (uint32_t gi = 0; gi < groups; gi++) {
    // The group's 16 bytes in order, in two words (reversed: byte j is g[15 - j]).
    uint64_t w[2];
    if (Rev) {
      const unsigned char* g = blk + m - 16 * ((size_t)gi + 1);
      w[0] = __builtin_bswap64(mhld64(g + 8));
      w[1] = __builtin_bswap64(mhld64(g));
    } else {
      const unsigned char* g = blk + 16 * (size_t)gi;
      w[0] = mhld64(g);
      w[1] = mhld64(g + 8);
    }
    // t[i], lane s: the entry of group byte 4i + s.
    __m256i t[4];
    for (unsigned i = 0; i < 4; i++) {
      uint64_t v = w[i / 2] >> (32 * (i % 2));
      t[i] = _mm256_set_epi64x((long long)top[(v >> 24) & 255], (long long)top[(v >> 16) & 255],
                               (long long)top[(v >> 8) & 255], (long long)top[v & 255]);
    }
    // As in putgroups; the vector shifts take their whole count, hence the masks.
    __m256i l1 = t[0], l2 = _mm256_add_epi64(l1, t[1]), l3 = _mm256_add_epi64(l2, t[2]);
    __m256i l4 = _mm256_add_epi64(l3, t[3]);
    __m256i x = _mm256_or_si256(_mm256_or_si256(t[0], _mm256_srlv_epi64(t[1], _mm256_and_si256(l1, m63))),
                                _mm256_or_si256(_mm256_srlv_epi64(t[2], _mm256_and_si256(l2, m63)),
                                                _mm256_srlv_epi64(t[3], _mm256_and_si256(l3, m63))));
    acc = _mm256_or_si256(acc, _mm256_srlv_epi64(_mm256_andnot_si256(m63, x), nb));
    __m256i at = _mm256_sub_epi64(pos, eight);
    __m128i alo = _mm256_castsi256_si128(at), ahi = _mm256_extracti128_si256(at, 1);
    __m128i vlo = _mm256_castsi256_si128(acc), vhi = _mm256_extracti128_si256(acc, 1);
    _mm_storel_epi64((__m128i*)_mm_cvtsi128_si64(alo), vlo);
    _mm_storel_epi64((__m128i*)_mm_extract_epi64(alo, 1), _mm_unpackhi_epi64(vlo, vlo));
    _mm_storel_epi64((__m128i*)_mm_cvtsi128_si64(ahi), vhi);
    _mm_storel_epi64((__m128i*)_mm_extract_epi64(ahi, 1), _mm_unpackhi_epi64(vhi, vhi));
    __m256i s4 = _mm256_add_epi64(nb, _mm256_and_si256(l4, m63));
    __m256i c = _mm256_and_si256(s4, m38);
    pos = _mm256_sub_epi64(pos, _mm256_srli_epi64(c, 3));
    acc = _mm256_sllv_epi64(acc, c);
    nb = _mm256_and_si256(s4, m7);
  }
  alignas(32) uint64_t a[4], n[4], p[4];
  _mm256_store_si256((__m256i*)a, acc);
  _mm256_store_si256((__m256i*)n, nb);
  _mm256_store_si256((__m256i*)p, pos);
  for (unsigned k = 0; k < 4; k++) {
    e->w[k].acc = a[k];
    e->w[k].nb = (unsigned)n[k];
    e->w[k].pos = (unsigned char*)p[k];
  }
}

bool mhavx2() {
  int v = hfavx2.load(std::memory_order_relaxed);
  if (v < 0) {
    v = __builtin_cpu_supports("avx2") ? 1 : 0;
    hfavx2.store(v, std::memory_order_relaxed);
  }
  return v != 0;
}

// The canonical codes of lens[0..n) as coding entries: the code at the top, its
// length in the low 6 bits, 0 for an absent symbol.
void toptab(const uint8_t* lens, unsigned n, uint64_t* top) {
  unsigned part[4][16] = {};  // four counters per length, so equal lengths do not wait on one
  for (unsigned s = 0; s < n; s++) part[s & 3][lens[s]]++;
  uint64_t next[HFMAXLEN + 1];
  next[1] = 0;
  for (unsigned l = 2; l <= HFMAXLEN; l++)
    next[l] = (next[l - 1] + part[0][l - 1] + part[1][l - 1] + part[2][l - 1] + part[3][l - 1]) << 1;
  for (unsigned s = 0; s < n; s++) {
    unsigned l = lens[s];
    top[s] = l ? next[l]++ << (64 - l) | l : 0;
  }
}

template <bool Rev>
void codegroups(hfenc* e, const uint64_t* top, const unsigned char* blk, uint32_t m) {
  if (mhbmi2() && mhavx2())
    putgroupsavx2<Rev>(e, top, blk, m);
  else if (mhbmi2())
    putgroupsbmi2<Rev>(e, top, blk, m);
  else
    putgroups<Rev>(e, top, blk, m);
}

// The code-length list of lens[0..n), one put(value, bits) per run of equal
// lengths. The runs come from a bit set of the entries that differ from the one
// before, made 16 at a time; lens must be readable from 1 byte before to 16 past n.
template <class Put>
void lenlist(const uint8_t* lens, unsigned n, Put put) {
  uint64_t starts[5] = {};  // bit i: a run starts at entry i; bit n marks the end
  for (unsigned c = 0; 16 * c < n; c++) {
    __m128i a = _mm_loadu_si128((const __m128i*)(lens + 16 * c));
    __m128i b = _mm_loadu_si128((const __m128i*)(lens + 16 * c - 1));
    uint64_t d = ~(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) & 0xffffu;
    starts[c / 4] |= d << (16 * (c % 4));
  }
  starts[n / 64] &= ~(uint64_t)0 >> 1 >> (63 - n % 64);  // bits n and up cleared
  starts[n / 64] |= (uint64_t)1 << (n % 64);
  starts[0] &= ~(uint64_t)1;  // entry 0 starts the first run
  unsigned i = 0;
  for (unsigned w = 0; w < 5; w++) {
    for (uint64_t m = starts[w]; m; m &= m - 1) {
      unsigned next = 64 * w + (unsigned)__builtin_ctzll(m);
      unsigned L = lens[i], r = next - i - 1;  // the entries after i that repeat L
      // L; L twice; or L, 15 and the Elias gamma of r - 1 (floor(log2) zeros, then r - 1).
      unsigned fl = 31 - (unsigned)__builtin_clz((r - 1) | 1);
      uint32_t v = r == 0 ? L : r == 1 ? L * 17 : (L * 16 + 15) << (2 * fl + 1) | (r - 1);
      unsigned bits = r == 0 ? 4 : r == 1 ? 8 : 9 + 2 * fl;
      put(v, bits);
      i = next;
    }
  }
}

// One block as both passes cut it.
struct hfblk {
  const unsigned char* p;
  uint32_t m;
  uint32_t groups;
};

hfblk blockat(const unsigned char* in, uint32_t left, uint32_t m, bool rev, uint32_t done) {
  // Reversed, the block is in[left - m, left) read backwards.
  hfblk b;
  b.p = rev ? in + (left - m) : in + done;
  b.m = m;
  b.groups = m / 16;
  return b;
}

// Counts a block, builds its code lengths into rec (kind, n - 1, then n lengths;
// a single-symbol block is kind 0 and its value) and adds the bits it gives each
// stream to bits[]. Returns the record's length.
unsigned planblock(const hfblk& b, bool rev, uint8_t* rec, uint64_t* bits) {
  uint32_t sub[4][256], counts[256];
  uint32_t gn = 16 * b.groups, t = b.m - gn;
  // Reversed, byte j of the block is p[m - 1 - j]: the groups are p[t, m) with
  // their lanes mirrored, the tail p[0, t).
  if (rev)
    lanecount(b.p + t, gn, b.p, t, 3, sub);
  else
    lanecount(b.p, gn, b.p + gn, t, 0, sub);
  unsigned n = sumlanes(sub, counts);
  rec[1] = (uint8_t)(n - 1);
  if (counts[n - 1] == b.m) {
    rec[0] = 0;
    bits[0] += 9;
    return 2;
  }
  rec[0] = 1;
  uint16_t lens[256];
  mhenclen(counts, n, HFMAXLEN, lens);
  uint8_t* l8 = rec + 2;
  for (unsigned s = 0; s < n; s++) l8[s] = (uint8_t)lens[s];
  uint64_t hb = n == 256 ? 2 : 10;
  lenlist(l8, n, [&](uint32_t, unsigned len) { hb += len; });
  bits[0] += hb;
  for (unsigned k = 0; k < 4; k++) {
    const uint32_t* c = sub[rev ? 3 - k : k];
    uint64_t sum = 0;
    for (unsigned s = 0; s < n; s++) sum += c[s] * l8[s];
    bits[k] += sum;
  }
  return 2 + n;
}

// Before a block: a stream without room below it for the most this block can add
// (and the 8 bytes of a store) codes the rest into a spare area, copied into place
// at the end, so its stores never reach into the body below.
bool makeroom(hfenc* e, const uint64_t* need) {
  for (unsigned k = 0; k < 4; k++) {
    hfw* w = &e->w[k];
    if (e->spare[k] || (uint64_t)(w->pos - w->floor) >= need[k] + 8) continue;
    size_t rest = (size_t)(w->pos - w->floor);
    unsigned char* mem = (unsigned char*)std::malloc(rest + 8);
    if (!mem) return false;
    e->spare[k] = mem;
    e->base[k] = w->floor;
    e->rest[k] = rest;
    w->floor = mem + 8;
    w->pos = w->floor + rest;
  }
  return true;
}

void freespare(hfenc* e) {
  for (unsigned k = 0; k < 4; k++) std::free(e->spare[k]);
}

}  // namespace

// The encoder of both layouts. The reverse-order twin codes the input from its
// end (blocks cut from the end, each block's bytes last to first) and has a
// 12-byte head without the total length. A first pass builds every block's code
// and so the exact length of each body; the second writes each body in its place.
static unsigned char* hfencode(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                               unsigned char* outend, bool rev) {
  const size_t headlen = rev ? 12 : HFHEAD;
  if ((size_t)(outend - out) < headlen) return out;
  const uint32_t bs = (bsize == 0 || bsize > inlen) ? (inlen ? inlen : 1) : bsize;
  const uint64_t nblocks = inlen ? (inlen - 1) / bs + 1 : 0;

  // The block records of the first pass, kept when they take little room next to
  // the input (or there is one block); otherwise the second pass builds each
  // block's code again.
  uint8_t one[2 + 256 + 16] = {};  // and the padding lenlist reads
  uint8_t* recs = one;
  bool keep = nblocks > 1 && nblocks * (2 + 256) <= (uint64_t)inlen + 65536;
  if (keep) {
    recs = (uint8_t*)std::calloc(nblocks * (2 + 256) + 16, 1);
    if (!recs) {
      recs = one;
      keep = false;
    }
  }
  const bool again = nblocks > 1 && !keep;
  uint64_t bits[4] = {0, 0, 0, 0};
  {
    uint8_t* r = recs;
    for (uint32_t done = 0, left = inlen; left > 0;) {
      uint32_t m = bs > left ? left : bs;
      r += planblock(blockat(in, left, m, rev, done), rev, r, bits);
      if (!keep) r = recs;
      done += m;
      left -= m;
    }
  }

  // Bodies 3, 2, 1, 0 in turn behind the head.
  size_t total = headlen;
  uint32_t end[4];
  for (int k = 3; k >= 0; k--) {
    total += (size_t)((bits[k] + 7) / 8);
    end[k] = (uint32_t)total;
  }
  if (total > (size_t)(outend - out) || total > UINT32_MAX) {
    if (keep) std::free(recs);
    return out;
  }
  hfenc e;
  for (unsigned k = 0; k < 4; k++) {
    e.w[k].pos = out + end[k];
    e.w[k].floor = k < 3 ? out + end[k + 1] : out + headlen;
    e.w[k].acc = 0;
    e.w[k].nb = 0;
    e.spare[k] = nullptr;
  }

  uint64_t top[256];  // the block's bytes are below n
  const uint8_t* r = recs;
  bool ok = true;
  for (uint32_t done = 0, left = inlen; left > 0;) {
    uint32_t m = bs > left ? left : bs;
    hfblk b = blockat(in, left, m, rev, done);
    uint64_t groups = b.groups, tail = m % 16;
    // Room bounds: a code-length list costs at most 4 bits per entry; codes are at most 12 bits.
    uint64_t need[4];
    need[0] = (10 + 1024 + 12 * (groups * 4 + tail)) / 8 + 1;
    need[1] = need[2] = need[3] = (12 * groups * 4) / 8 + 1;
    if (!makeroom(&e, need)) {
      ok = false;
      break;
    }
    if (again) {
      uint64_t unused[4] = {0, 0, 0, 0};
      planblock(b, rev, recs, unused);
    }
    hfw* w0 = &e.w[0];
    unsigned n = r[1] + 1u;
    if (r[0] == 0) {
      put(w0, 0x100 | (n - 1), 9);
      store(w0);
      r += 2;
    } else {
      const uint8_t* lens = r + 2;
      toptab(lens, n, top);
      if (n == 256)
        put(w0, 0, 2);
      else
        put(w0, 0x100 | (n - 1), 10);
      store(w0);
      lenlist(lens, n, [&](uint32_t v, unsigned len) {
        put(w0, v, len);
        store(w0);
      });
      if (rev)
        codegroups<true>(&e, top, b.p, m);
      else
        codegroups<false>(&e, top, b.p, m);
      for (uint64_t t = 0; t < tail; t++) {
        putsym(w0, top, rev ? b.p[m - 1 - (16 * groups + t)] : b.p[16 * groups + t]);
        store(w0);
      }
      r += 2 + n;
    }
    if (!keep) r = recs;
    done += m;
    left -= m;
  }
  if (keep) std::free(recs);
  if (!ok) {
    freespare(&e);
    return out;
  }

  // Complete each last partial byte with zeros, and bring spare areas into place.
  for (unsigned k = 0; k < 4; k++) {
    hfw* w = &e.w[k];
    if (w->nb) *--w->pos = (unsigned char)(w->acc >> 56);
    if (e.spare[k]) std::memcpy(e.base[k], e.spare[k] + 8, e.rest[k]);
  }
  if (rev)
    for (unsigned k = 1; k < 4; k++) mhst32(out + 4 * (k - 1), end[k]);
  else
    for (unsigned k = 0; k < 4; k++) mhst32(out + 4 * k, end[k]);
  freespare(&e);
  return out + total;
}

unsigned char* mheenc(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                      unsigned char* outend) {
  return hfencode(in, inlen, bsize, out, outend, false);
}

unsigned char* mheencr(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                       unsigned char* outend) {
  return hfencode(in, inlen, bsize, out, outend, true);
}
