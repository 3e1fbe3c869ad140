#include "engbwt.h"

#include <divsufsort.h>

#include <cstdlib>
#include <cstring>

namespace sti {

bool bwtfwd(const uint8_t *in, size_t n, uint8_t *out, uint32_t *pidx) {
  if (n >= 0x7FFFFFFF) return false;
  if (n == 0) { *pidx = 0; return true; }
  saidx_t *a = (saidx_t *)malloc(n * sizeof(saidx_t));
  if (!a) return false;
  saidx_t r = divbwt(in, out, a, (saidx_t)n);
  free(a);
  if (r < 0) return false;
  *pidx = (uint32_t)r;
  return true;
}

// divbwt's output is the last column without the end marker, which sat at
// row pidx; row 0 is the rotation that starts with the marker.
bool bwtinv(const uint8_t *in, size_t n, uint32_t pidx, uint8_t *out) {
  if (n == 0) return pidx == 0;
  if (pidx < 1 || pidx > n || n >= 0x7FFFFFFF) return false;
  uint32_t *lf = (uint32_t *)malloc(n * sizeof(uint32_t));
  if (!lf) return false;
  size_t start[256], cnt[256] = {0};
  for (size_t i = 0; i < n; i++) cnt[in[i]]++;
  size_t sum = 1;   // row 0 of the first column is the marker
  for (int c = 0; c < 256; c++) { start[c] = sum; sum += cnt[c]; }
  // lf[j]: the row, as an index into in, that precedes row j in the text.
  const uint32_t kMarker = 0xFFFFFFFFu;
  for (size_t j = 0; j < n; j++) {
    size_t row = start[in[j]]++;
    lf[j] = row == pidx ? kMarker : (uint32_t)(row < pidx ? row : row - 1);
  }
  uint32_t j = 0;
  bool ok = true;
  for (size_t i = n; i-- > 0;) {
    if (j == kMarker) { ok = false; break; }
    out[i] = in[j];
    j = lf[j];
  }
  free(lf);
  return ok;
}

void mtfenc(uint8_t *buf, size_t n) {
  uint8_t order[256];
  for (int i = 0; i < 256; i++) order[i] = (uint8_t)i;
  for (size_t i = 0; i < n; i++) {
    uint8_t c = buf[i];
    int k = 0;
    while (order[k] != c) k++;
    memmove(order + 1, order, (size_t)k);
    order[0] = c;
    buf[i] = (uint8_t)k;
  }
}

void mtfdec(uint8_t *buf, size_t n) {
  uint8_t order[256];
  for (int i = 0; i < 256; i++) order[i] = (uint8_t)i;
  for (size_t i = 0; i < n; i++) {
    int k = buf[i];
    uint8_t c = order[k];
    memmove(order + 1, order, (size_t)k);
    order[0] = c;
    buf[i] = c;
  }
}

}  // namespace sti
