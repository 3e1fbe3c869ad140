/*
 * Cuts the input into 4 MiB blocks and packs each by itself with an LZ and a Huffman stage; 10 MiB
 * become blocks of 4, 4 and 2 MiB and an end byte. Decode takes frames until that byte and checks
 * both lengths before it fills its buffers. Either function returns 0 only once the end byte has
 * been written or read, so a -1 can follow output already delivered.
 */
#include "libzling.h"

#include <cstdint>
#include <cstdlib>

#include "engpack.h"
#include "stbytes.h"

namespace baidu {
namespace zling {

// Frame: a marker byte (1 = block, 0 = end), then for a block its length and
// its packed length as LEB128 numbers and the packed bytes.
static const size_t kBlock = (size_t)4 << 20;
static const uint8_t kMarkBlock = 1, kMarkEnd = 0;

// GetData may deliver less than asked, so it is called until len bytes are there or it returns 0;
// a short result means the input stopped.
static size_t readfull(Inputter *in, unsigned char *buf, size_t len) {
  size_t got = 0;
  while (got < len) {
    size_t k = in->GetData(buf + got, len - got);
    if (k == 0) break;
    got += k;
  }
  return got;
}

static bool readnum(Inputter *in, uint64_t *v) {
  // Fetched byte by byte, since this code has no way to give back what it reads past the number.
  uint8_t b[10];
  for (int i = 0; i < 10; i++) {
    if (readfull(in, b + i, 1) != 1) return false;
    if (!(b[i] & 0x80)) {
      const uint8_t *p = b;
      return sti::getv(&p, b + i + 1, v);
    }
  }
  return false;
}

int Encode(Inputter *inputter, Outputter *outputter, ActionHandler *, int level) {
  static const int kDepth[5] = {4, 8, 16, 32, 64};
  if (level < 0) level = 0;
  if (level > 4) level = 4;
  sti::pkcfg c = {};
  c.lz = true;
  c.lzc = {18, kDepth[level], level > 0, 4, 1u << 22};
  c.ent = sti::PK_HUF;
  c.hufmax = 15;
  size_t cap = sti::pkbound(kBlock);
  uint8_t *raw = (uint8_t *)malloc(kBlock), *packed = (uint8_t *)malloc(cap);
  int r = -1;
  if (raw && packed) {
    for (;;) {
      size_t n = readfull(inputter, raw, kBlock);
      // Tested before n == 0, or a read error could pass for the end of the input and be sealed
      // with an end byte.
      if (inputter->IsErr()) break;
      if (n == 0) {
        uint8_t end = kMarkEnd;
        if (outputter->PutData(&end, 1) == 1 && !outputter->IsErr()) r = 0;
        break;
      }
      long p = sti::pkcomp(raw, n, packed, cap, &c, nullptr);
      if (p < 0) break;
      uint8_t head[24];
      size_t h = 0;
      head[h++] = kMarkBlock;
      h += sti::putv(head + h, head + sizeof head, n);
      h += sti::putv(head + h, head + sizeof head, (uint64_t)p);
      if (outputter->PutData(head, h) != h || outputter->PutData(packed, (size_t)p) != (size_t)p ||
          outputter->IsErr())
        break;
    }
  }
  free(raw);
  free(packed);
  return r;
}

int Decode(Inputter *inputter, Outputter *outputter, ActionHandler *) {
  size_t cap = sti::pkbound(kBlock);
  uint8_t *raw = (uint8_t *)malloc(kBlock), *packed = (uint8_t *)malloc(cap);
  int r = -1;
  if (raw && packed) {
    for (;;) {
      uint8_t mark;
      uint64_t n, p;
      if (readfull(inputter, &mark, 1) != 1 || inputter->IsErr()) break;
      if (mark == kMarkEnd) {
        r = 0;
        break;
      }
      if (mark != kMarkBlock || !readnum(inputter, &n) || !readnum(inputter, &p)) break;
      if (n == 0 || n > kBlock || p > cap) break;
      if (readfull(inputter, packed, (size_t)p) != p) break;
      long used = sti::pkdecomp(packed, (size_t)p, raw, (size_t)n);
      // The packed block must be used up exactly; bytes left over are damage.
      if (used < 0 || (uint64_t)used != p) break;
      if (outputter->PutData(raw, (size_t)n) != n || outputter->IsErr()) break;
    }
  }
  free(raw);
  free(packed);
  return r;
}

}  // namespace zling
}  // namespace baidu
