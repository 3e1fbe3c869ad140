/*
 * Codes a block with a Huffman code of its own. hufcomp turns byte counts into limited lengths and
 * these into codes, then writes the limit, the lengths and the code bits. hufdecomp rebuilds the
 * codes from the lengths through the same hufbuild, so the order in which codes are assigned is
 * part of the stream format.
 */
#include "enghuf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sti {

// Plain Huffman lengths by the two-queue method over counts sorted ascending.
static int hufdepths(const uint64_t *freq, int nsym, uint8_t *len) {
  int sym[256], k = 0;
  for (int s = 0; s < nsym; s++) {
    len[s] = 0;
    if (freq[s]) sym[k++] = s;
  }
  if (k == 0) return 0;
  if (k == 1) { len[sym[0]] = 1; return 1; }
  std::sort(sym, sym + k, [&](int a, int b) { return freq[a] < freq[b] || (freq[a] == freq[b] && a < b); });
  uint64_t w[512];
  int parent[512];
  for (int i = 0; i < k; i++) w[i] = freq[sym[i]];
  int leaf = 0, node = k, next = k;   // internal nodes k.. are made in ascending weight
  auto pick = [&]() -> int {
    // Both queues are in ascending weight, so the lighter front is the lightest node left; a tie
    // takes the leaf, which keeps the tree shallow. Counts 1, 1, 2, 4 give internal weights 2, 4,
    // 8 and depths 3, 3, 2, 1.
    if (leaf < k && (node >= next || w[leaf] <= w[node])) return leaf++;
    return node++;
  };
  while (next < 2 * k - 1) {
    int a = pick(), b = pick();
    w[next] = w[a] + w[b];
    parent[a] = parent[b] = next;
    next++;
  }
  int depth[512], maxd = 0;
  depth[2 * k - 2] = 0;
  // A parent has a higher index than its children, so going down finds its depth already set.
  for (int i = 2 * k - 3; i >= 0; i--) depth[i] = depth[parent[i]] + 1;
  for (int i = 0; i < k; i++) {
    len[sym[i]] = (uint8_t)depth[i];
    if (depth[i] > maxd) maxd = depth[i];
  }
  return maxd;
}

void huflengths(const uint64_t *freq, int nsym, int maxlen, uint8_t *len) {
  uint64_t f[256];
  // The halving below works on this copy and leaves the caller's counts alone. Rounding up keeps a
  // present symbol present: 5, 3, 1 becomes 3, 2, 1.
  for (int s = 0; s < nsym; s++) f[s] = freq[s];
  // Flatten the counts until the code fits; equal counts give 8 bits at most.
  while (hufdepths(f, nsym, len) > maxlen)
    for (int s = 0; s < nsym; s++)
      if (f[s]) f[s] = (f[s] + 1) / 2;
}

bool hufbuild(hufcode *h) {
  int count[16] = {0};
  for (int s = 0; s < 256; s++) {
    if (h->len[s] > h->maxlen) return false;
    count[h->len[s]]++;
  }
  count[0] = 0;
  uint32_t next[16], c = 0;
  uint64_t kraft = 0;
  for (int l = 1; l <= 15; l++) {
    // Lengths 1, 2, 2 give first codes 0 and 2, so the binary codes are 0, 10 and 11.
    c = (c + count[l - 1]) << 1;
    next[l] = c;
    kraft += (uint64_t)count[l] << (15 - l);
  }
  // Too many short codes would run past the end of dtab. A code with gaps passes, as a block of
  // one distinct byte needs; its unused entries stay 0.
  if (kraft > (1u << 15)) return false;
  size_t tsize = (size_t)1 << h->maxlen;
  memset(h->dtab, 0, tsize * sizeof(uint16_t));
  for (int s = 0; s < 256; s++) {
    int l = h->len[s];
    if (!l) continue;
    h->code[s] = (uint16_t)next[l]++;
    size_t first = (size_t)h->code[s] << (h->maxlen - l), span = (size_t)1 << (h->maxlen - l);
    for (size_t i = 0; i < span; i++) h->dtab[first + i] = (uint16_t)(s << 4 | l);
  }
  return true;
}

void bwinit(bitw *w, uint8_t *out, size_t cap) {
  w->out = out;
  w->cap = cap;
  w->pos = 0;
  w->acc = 0;
  w->n = 0;
}
void bwput(bitw *w, uint32_t bits, int nb) {
  // Fewer than 8 bits are waiting here, so the bits that fall off the top of acc were written long
  // ago.
  w->acc = w->acc << nb | bits;
  w->n += nb;
  while (w->n >= 8) {
    w->n -= 8;
    if (w->pos < w->cap) w->out[w->pos] = (uint8_t)(w->acc >> w->n);
    w->pos++;
  }
}
long bwflush(bitw *w) {
  if (w->n > 0) bwput(w, 0, 8 - w->n);
  return w->pos <= w->cap ? (long)w->pos : -1;
}
void brinit(bitr *r, const uint8_t *in, size_t len) {
  r->in = in;
  r->len = len;
  r->pos = 0;
  r->acc = 0;
  r->n = 0;
}
uint32_t brpeek(bitr *r, int nb) {
  while (r->n < nb) {
    r->acc = r->acc << 8 | (r->pos < r->len ? r->in[r->pos] : 0);
    r->pos++;
    r->n += 8;
  }
  return (uint32_t)(r->acc >> (r->n - nb)) & ((1u << nb) - 1);
}
long brused(const bitr *r) {
  // Bits fetched but not consumed do not count: pos 3 with n = 5 is 19 bits, which rounds up to 3
  // bytes.
  uint64_t bits = (uint64_t)r->pos * 8 - (uint64_t)r->n;
  if (bits > (uint64_t)r->len * 8) return -1;
  return (long)((bits + 7) / 8);
}

long hufcomp(const uint8_t *in, size_t n, uint8_t *out, size_t cap, int maxlen) {
  if (maxlen < 9 || maxlen > 15 || cap < 129) return -1;
  uint64_t freq[256] = {0};
  for (size_t i = 0; i < n; i++) freq[in[i]]++;
  hufcode h;
  h.maxlen = maxlen;
  huflengths(freq, 256, maxlen, h.len);
  // hufbuild also fills a decode table, so it needs this memory although only the codes are used
  // here.
  uint16_t *tab = (uint16_t *)malloc(sizeof(uint16_t) << maxlen);
  if (!tab) return -1;
  h.dtab = tab;
  bool ok = hufbuild(&h);
  free(tab);
  if (!ok) return -1;
  out[0] = (uint8_t)maxlen;
  for (int s = 0; s < 256; s += 2) out[1 + s / 2] = (uint8_t)(h.len[s] << 4 | h.len[s + 1]);
  bitw w;
  bwinit(&w, out + 129, cap - 129);
  for (size_t i = 0; i < n; i++) {
    bwput(&w, h.code[in[i]], h.len[in[i]]);
    if (w.pos > w.cap) return -1;
  }
  long r = bwflush(&w);
  return r < 0 ? -1 : 129 + r;
}

long hufdecomp(const uint8_t *in, size_t c, uint8_t *out, size_t n) {
  if (c < 129) return -1;
  hufcode h;
  h.maxlen = in[0];
  if (h.maxlen < 9 || h.maxlen > 15) return -1;
  for (int s = 0; s < 256; s += 2) {
    h.len[s] = in[1 + s / 2] >> 4;
    h.len[s + 1] = in[1 + s / 2] & 15;
  }
  uint16_t *tab = (uint16_t *)malloc(sizeof(uint16_t) << h.maxlen);
  if (!tab) return -1;
  h.dtab = tab;
  long used = -1;
  if (hufbuild(&h)) {
    bitr r;
    brinit(&r, in + 129, c - 129);
    size_t i = 0;
    for (; i < n; i++) {
      uint16_t e = tab[brpeek(&r, h.maxlen)];
      if (!e) break;
      out[i] = (uint8_t)(e >> 4);
      brskip(&r, e & 15);
      if (r.pos > r.len + 8) break;   // far past the end: damaged
    }
    // Peeking can pass the end of a good stream, so the bits consumed decide, not pos.
    long b = brused(&r);
    if (i == n && b >= 0) used = 129 + b;
  }
  free(tab);
  return used;
}

}  // namespace sti
