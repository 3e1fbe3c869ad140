/*
 * Codes bytes by moving through a table of 4096 states, where a symbol costs a lookup and a few
 * bits. tanshead counts the input, normalize_counts fits the counts to a sum of 4096, and both
 * table builders lay out the symbols through spread, so the two sides agree as long as they hold
 * the same frequencies. The encoder goes from the last byte to the first and pushes its two final
 * states last, where the decoder finds them first. Ending in state 4096 twice is the decoder's
 * check for damage.
 */
#include "tans.h"

#include <cmath>
#include <utility>

#include "head_brisal.h"

namespace {
enum { TLOG = 12, TSIZE = 1 << TLOG };

// Moves the sum of f to 4096 one count at a time; a max-heap of the gains keeps the
// next symbol to change on top.
struct gainheap {
  double key[256];
  int sym[256];
  int size;
};

// Sifts entry i down past its larger child, moving key and sym together. Equal keys do not swap,
// so ties are settled by heap position.
void hdown(gainheap *h, int i) {
  for (;;) {
    int c = 2 * i + 1;
    if (c >= h->size) return;
    if (c + 1 < h->size && h->key[c + 1] > h->key[c]) c++;
    if (h->key[c] <= h->key[i]) return;
    std::swap(h->key[c], h->key[i]);
    std::swap(h->sym[c], h->sym[i]);
    i = c;
  }
}

// The change in count * ln(f) when f moves by dir. For dir = -1 it is negative and the largest is
// the smallest loss; minus infinity at f = 1 keeps a present symbol from falling to 0.
double gain(const uint32_t *count, const uint16_t *f, int s, int dir) {
  if (dir < 0 && f[s] <= 1) return -HUGE_VAL;
  return count[s] * std::log(1.0 + dir / (double)f[s]);
}

// v must not be 0, for which __builtin_clz is undefined.
int floorlog2(unsigned v) { return 31 - __builtin_clz(v); }

// Slot order of the symbols: occurrence k of s at key (k + 1/2) * 65280 / f, sorted
// stably by the key's high byte.
void spread(const uint16_t *f, int n, uint8_t *slot) {
  int pos[257] = {};
  for (int s = 0; s < n; s++) {
    // For f = 2 the step is 32640 and the keys 16320 and 48960 fall in buckets 63 and 191; a
    // single occurrence lands in bucket 127.
    unsigned step = f[s] ? 65280u / f[s] : 0;
    for (unsigned k = 0; k < f[s]; k++) pos[((k * step + step / 2) >> 8) + 1]++;
  }
  // The counts were stored one place up, so after this sum pos[b] is the first slot of bucket b.
  for (int b = 1; b <= 256; b++) pos[b] += pos[b - 1];
  for (int s = 0; s < n; s++) {
    unsigned step = f[s] ? 65280u / f[s] : 0;
    for (unsigned k = 0; k < f[s]; k++) slot[pos[(k * step + step / 2) >> 8]++] = (uint8_t)s;
  }
}
}  // namespace

void normalize_counts(const uint32_t *count, int n, uint32_t len, uint16_t *f) {
  int sum = 0;
  for (int s = 0; s < n; s++) {
    f[s] = 0;
    if (!count[s]) continue;
    double exact = (double)TSIZE * count[s] / len;
    double g = std::floor(exact);
    // The limit is the geometric mean of g and g + 1: 1.5 becomes 2, as 2 <= 2.25, while 1.4 stays
    // 1, as 2 > 1.96.
    f[s] = (uint16_t)(g * (g + 1) <= exact * exact ? g + 1 : g);
    sum += f[s];
  }
  if (sum == TSIZE || sum == 0) return;
  int dir = sum < TSIZE ? 1 : -1;
  gainheap h;
  h.size = 0;
  for (int s = 0; s < n; s++)
    if (count[s]) h.key[h.size] = gain(count, f, s, dir), h.sym[h.size++] = s;
  for (int i = h.size / 2 - 1; i >= 0; i--) hdown(&h, i);
  // With a sum above 4096 and at most 256 symbols, some f exceeds 1, so the top of the heap has a
  // count to give.
  for (; sum != TSIZE; sum += dir) {
    int s = h.sym[0];
    f[s] = (uint16_t)(f[s] + dir);
    h.key[0] = gain(count, f, s, dir);
    // A step lowers the gain of the symbol that took it and leaves the others alone, so sifting
    // down from the root restores the heap.
    hdown(&h, 0);
  }
}

void tans_make_encode_table(const uint16_t *f, int n, int log, tansenc *t) {
  uint8_t slot[TSIZE];
  spread(f, n, slot);
  int size = 1 << log, cum = 0;
  uint16_t seen[256];
  for (int s = 0; s < 256; s++) {
    unsigned fs = s < n ? f[s] : 0;
    seen[s] = (uint16_t)cum;
    t->base[s] = (int16_t)(cum - (int)fs);
    t->nb0[s] = (uint16_t)(fs ? log - floorlog2(fs) : 0);
    // With log 12 and f = 3, nb0 is 11 and lim 6144: states from 6144 up send 11 bits and leave 3,
    // lower ones send 10 and leave 4 or 5. What is left lies in f..2f - 1, and base turns it into
    // an index into next.
    t->lim[s] = fs << t->nb0[s];
    cum += (int)fs;
  }
  for (int i = 0; i < size; i++) t->next[seen[slot[i]]++] = (uint16_t)(size + i);
}

void tans_make_decode_table(const uint16_t *f, int n, int log, tansdent *t) {
  uint8_t slot[TSIZE];
  spread(f, n, slot);
  int size = 1 << log;
  uint16_t seen[256];
  for (int s = 0; s < n; s++) seen[s] = f[s];
  for (int i = 0; i < size; i++) {
    int s = slot[i];
    unsigned y = seen[s]++;  // f[s] + rank of this slot among those of s
    int nb = log - floorlog2(y);
    // For f = 3 and log 12, y = 3, 4, 5 give the bases 6144, 4096, 5120 with 11, 10, 10 bits,
    // which together cover 4096..8191 exactly once.
    t[i].base = (uint16_t)(y << nb);
    t[i].nb = (uint8_t)nb;
    t[i].sym = (uint8_t)s;
  }
}

// Running out of room does not stop the loop: tansput marks w bad, and tansflush turns that into
// nullptr.
unsigned char *tans_encode_int2(const unsigned char *in, int len, const tansenc *t, tansbw *w) {
  auto enc = [t, w](uint32_t v, unsigned s) {
    int nb = t->nb0[s] - (v < t->lim[s]);
    tansput(w, v & ((1u << nb) - 1), nb);
    return (uint32_t)t->next[t->base[s] + (int)(v >> nb)];
  };
  // State q mod 2 codes position q; the states stay in registers.
  uint32_t x0 = TSIZE, x1 = TSIZE;
  int q = len - 1;
  if (len & 1) x0 = enc(x0, in[q--]);
  for (; q >= 1; q -= 2) {
    x1 = enc(x1, in[q]);
    x0 = enc(x0, in[q - 1]);
  }
  // Read first by the decoder: state 0, then state 1.
  tansput(w, x1, TLOG + 1);
  tansput(w, x0, TLOG + 1);
  return tansflush(w);
}

int tans_decode_int2(tansbr *r, const tansdent *t, unsigned char *out, int len) {
  uint32_t x[2];
  x[0] = tansget(r, TLOG + 1);
  x[1] = tansget(r, TLOG + 1);
  // 13 bits hold at most 8191, so only the lower end needs a test; after it, base plus the bits
  // read stays inside the table.
  if (x[0] < TSIZE || x[1] < TSIZE) return -1;
  uint32_t x0 = x[0], x1 = x[1];
  int q = 0;
  for (; q + 2 <= len; q += 2) {
    tansdent e0 = t[x0 - TSIZE], e1 = t[x1 - TSIZE];
    out[q] = e0.sym;
    out[q + 1] = e1.sym;
    // State 0 takes its bits first because the encoder pushed those of state 1 before them.
    x0 = e0.base + tansget(r, e0.nb);
    x1 = e1.base + tansget(r, e1.nb);
  }
  if (q < len) {
    tansdent e0 = t[x0 - TSIZE];
    out[q] = e0.sym;
    x0 = e0.base + tansget(r, e0.nb);
  }
  // The encoder started from 4096 in both states.
  return r->bad || x0 != TSIZE || x1 != TSIZE ? -1 : 0;
}

namespace {
size_t tansbound(int len) { return (size_t)len * 3 / 2 + 600; }
// Bytes of the stream that len bytes can give at most: count byte and the words of
// 2 * 13 bits of states and 12 bits per byte.
size_t streammax(int len) { return 1 + 8 * (((size_t)len * 12 + 26 + 63) / 64); }
}  // namespace

unsigned char *tanshead(const unsigned char *in, int len, uint16_t *f, int *n, unsigned char *out) {
  uint32_t count[256] = {};
  for (int i = 0; i < len; i++) count[in[i]]++;
  int m = 256;
  while (m > 1 && !count[m - 1]) m--;
  normalize_counts(count, m, (uint32_t)len, f);
  *n = m;
  return headwrx(f, m, out);
}

int tansbcompress(const unsigned char *in, int len, unsigned char *out) {
  if (len <= 0) return 0;
  uint16_t f[256];
  int n;
  unsigned char *h = tanshead(in, len, f, &n, out);
  tansenc *t = new tansenc;
  tans_make_encode_table(f, n, TLOG, t);
  // The stream grows down from the end of the bound and not below h; it is then moved next to the
  // header.
  tansbw w = {0, 0, out + tansbound(len), h, 0};
  unsigned char *p = tans_encode_int2(in, len, t, &w);
  delete t;
  if (!p) return 0;
  size_t sl = (size_t)(out + tansbound(len) - p);
  std::memmove(h, p, sl);
  return (int)(h - out + sl);
}

int tansbdecompress(const unsigned char *in, int outlen, unsigned char *out) {
  if (outlen <= 0) return 0;
  uint16_t f[256];
  int n;
  const unsigned char *p = headrdx(f, in, &n);
  if (!p || cbsum(f, n) != TSIZE) return -1;
  tansdent t[TSIZE];
  tans_make_decode_table(f, n, TLOG, t);
  tansbr r;
  // The stream carries no byte length, so the most that outlen bytes can need sets the end of
  // reading.
  tansopen(&r, p, p + streammax(outlen));
  if (r.bad || tans_decode_int2(&r, t, out, outlen)) return -1;
  return (int)(r.p - in);
}
