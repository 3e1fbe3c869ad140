/*
 * Packs a block with the Huffman stage alone, or stores it when that does not shrink it, and hands
 * over a malloc buffer only on success.
 */
#include "fsc.h"

#include <cstdlib>

#include "engpack.h"
#include "stbytes.h"


bool FSCEncode(const uint8_t *in, size_t in_size, uint8_t **out, size_t *out_size, int log_tab_size, int) {
  sti::pkcfg c = {};
  c.ent = sti::PK_HUF;
  c.hufmax = log_tab_size < 9 ? 9 : log_tab_size > 15 ? 15 : log_tab_size;
  size_t cap = sti::pknbound(in_size);
  uint8_t *buf = (uint8_t *)malloc(cap);
  if (!buf) return false;
  long r = sti::pkncomp(in, in_size, buf, cap, &c, nullptr);
  if (r < 0) {
    free(buf);
    return false;
  }
  *out = buf;
  *out_size = (size_t)r;
  return true;
}

bool FSCDecode(const uint8_t *in, size_t in_size, uint8_t **out, size_t *out_size) {
  const uint8_t *p = in;
  uint64_t len;
  // A Huffman code spends at least one bit per byte: a longer recorded length is damage.
  if (!sti::getv(&p, in + in_size, &len) || len > (uint64_t)in_size * 8) return false;
  // malloc(0) may return null, which would pass for a lack of memory.
  uint8_t *buf = (uint8_t *)malloc(len ? (size_t)len : 1);
  if (!buf) return false;
  size_t n;
  // This starts at in again because pkndecomp reads the length itself; the reading above only
  // checks it and sizes buf.
  long r = sti::pkndecomp(in, in_size, buf, (size_t)len, &n);
  if (r < 0 || (size_t)r != in_size) {
    free(buf);
    return false;
  }
  *out = buf;
  *out_size = n;
  return true;
}
