#include "window_index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fleetscan.h"

static const uint32_t kLevelLen[WINDOW_INDEX_LEVELS] = {4, 8, 12, 16, 24};

uint32_t window_index_limit = 32u << 20;

void WindowIndexFree(WindowIndex *ix) {
  for (int l = 0; l < WINDOW_INDEX_LEVELS; l++) {
    free(ix->cls[l]);
    free(ix->start[l]);
    free(ix->perm[l]);
    ix->cls[l] = ix->start[l] = ix->perm[l] = nullptr;
  }
  ix->positions = 0;
}

static inline uint64_t load64be(const uint8_t *p) {
  uint64_t v = 0;
  for (int k = 0; k < 8; k++) v = (v << 8) | p[k];
  return v;
}

bool WindowIndexBuild(WindowIndex *ix, const uint8_t *in, uint32_t n) {
  memset(ix, 0, sizeof(*ix));
  ix->base = in;
  if (n > window_index_limit) return false;
  if (n < 24) return true;
  uint32_t M = n - 23;
  uint32_t *order = (uint32_t *)malloc(sizeof(uint32_t) * M);
  uint64_t *key = (uint64_t *)malloc(sizeof(uint64_t) * M);
  uint8_t *lcp = (uint8_t *)malloc(M);
  bool ok = order && key && lcp;
  for (int l = 0; ok && l < WINDOW_INDEX_LEVELS; l++) {
    ix->cls[l] = (uint32_t *)malloc(sizeof(uint32_t) * M);
    ix->perm[l] = (uint32_t *)malloc(sizeof(uint32_t) * M);
    ok = ix->cls[l] && ix->perm[l];
  }
  if (ok) {
    // Sort the positions by their next 24 bytes.
    for (uint32_t p = 0; p < M; p++) {
      order[p] = p;
      key[p] = load64be(in + p);
    }
    std::sort(order, order + M, [&](uint32_t a, uint32_t b) {
      if (key[a] != key[b]) return key[a] < key[b];
      int c = memcmp(in + a + 8, in + b + 8, 16);
      return c != 0 ? c < 0 : a < b;
    });
    lcp[0] = 0;
    for (uint32_t j = 1; j < M; j++) {
      const uint8_t *a = in + order[j - 1], *b = in + order[j];
      uint32_t k = 0;
      while (k < 24 && a[k] == b[k]) k++;
      lcp[j] = (uint8_t)k;
    }
  }
  // Classes per level: runs of the sorted order that share the level's
  // prefix length; class ids ascend with the sorted order.
  uint32_t classes[WINDOW_INDEX_LEVELS] = {0};
  for (int l = 0; ok && l < WINDOW_INDEX_LEVELS; l++) {
    uint32_t len = kLevelLen[l];
    uint32_t *cls = ix->cls[l];
    uint32_t c = 0;
    for (uint32_t j = 0; j < M; j++) {
      if (j > 0 && lcp[j] < len) c++;
      cls[order[j]] = c;
    }
    classes[l] = c + 1;
  }
  free(key);
  free(lcp);
  key = nullptr;
  lcp = nullptr;
  for (int l = 0; ok && l < WINDOW_INDEX_LEVELS; l++) {
    uint32_t *cls = ix->cls[l];
    uint32_t *start = (uint32_t *)calloc((size_t)classes[l] + 1, sizeof(uint32_t));
    ix->start[l] = start;
    if (!start) {
      ok = false;
      break;
    }
    for (uint32_t p = 0; p < M; p++) start[cls[p] + 1]++;
    for (uint32_t c = 0; c < classes[l]; c++) start[c + 1] += start[c];
    // Filling in position order keeps every class ascending; order[] is the
    // fill cursor of each class (there are never more classes than positions).
    for (uint32_t c = 0; c < classes[l]; c++) order[c] = start[c];
    for (uint32_t p = 0; p < M; p++) ix->perm[l][order[cls[p]]++] = p;
  }
  free(order);
  free(key);
  free(lcp);
  if (!ok) WindowIndexFree(ix);
  else ix->positions = M;
  return ok;
}

const uint8_t *WindowIndexFind(const WindowIndex *ix, const uint8_t *ws, const uint8_t *cur, uint32_t L) {
  uint32_t H = (uint32_t)(cur - ws);
  if (H < L) return nullptr;
  uint64_t c = (uint64_t)(cur - ix->base);
  uint64_t lo = (uint64_t)(ws - ix->base), hi;
  if (L < 20) {
    // The leftmost start lying wholly inside the window.
    hi = c - L;
  } else {
    // The substring search accepts the needle at P only when its sub-needle
    // lies inside the window and P keeps a margin of 1 - r from its start.
    uint32_t s, m;
    ChooseSubNeedle(cur, L, &s, &m);
    int32_t r = (m - 3) % 4 == 0 ? 0 : (int32_t)((m - 3) % 4) - 4;
    lo += (uint64_t)(1 - r);
    if (c < (uint64_t)s + m) return nullptr;
    hi = c - s - m;
  }
  if (hi < lo) return nullptr;
  int l = L >= 24 ? 4 : L >= 16 ? 3 : L >= 12 ? 2 : L >= 8 ? 1 : 0;
  uint32_t k = kLevelLen[l];
  uint32_t id = ix->cls[l][c];
  const uint32_t *a = ix->perm[l] + ix->start[l][id];
  const uint32_t *b = ix->perm[l] + ix->start[l][id + 1];
  const uint32_t *it = std::lower_bound(a, b, (uint32_t)lo);
  for (; it < b && *it <= hi; ++it)
    if (L == k || memcmp(ix->base + *it + k, cur + k, L - k) == 0) return ix->base + *it;
  return nullptr;
}
