/*
 * Codes a whole buffer in blocks of seg_anx bytes and decodes it again. The decoder takes the
 * block size from seg_anx and the total length from its caller, so both must match those used to
 * encode. The order-1 compressor sorts bytes into 256 buffers by the byte before them and writes
 * these as chunks, linked by offsets that start in a 1024-byte table at out.
 */
#include "anst.h"

#include <cstdint>
#include <cstdlib>

#include "ans.h"

int seg_anx = 12288;

int ranscompress(const unsigned char *in, int inlen, unsigned char *out, unsigned char *outend) {
  if (seg_anx < 1 || inlen < 0) return 0;
  anxstate st;
  anseini(&st);
  unsigned char *end = ansefct(&st, in, inlen, seg_anx, out, outend);
  if (!end) return 0;
  anseexit(&st, end);
  return (int)(end - out);
}

int ransdecompress(const unsigned char *in, int inlen, int outlen, unsigned char *out) {
  int bs = seg_anx;
  if (bs < 1 || outlen < 0 || inlen < 0) return -1;
  anxstate st;
  const unsigned char *p = in, *end = in + inlen;
  if (ansdini(&st, &p, end)) return -1;
  for (int pos = 0; pos < outlen; pos += bs) {
    int len = outlen - pos < bs ? outlen - pos : bs;
    p = ansdfct(&st, p, end, len, out + pos);
    if (!p) return -1;
  }
  return (int)(p - in);
}

namespace {
struct anxxctx {
  int bs;
  int count;
  int cap;
  anxstate st;
  unsigned char *link;  // where the offset of this context's next chunk goes
  unsigned char *buf;
};

// Count code of a final chunk: the low bits of the first byte give its length.
int cntlen(uint32_t g) { return g <= 127 ? 1 : g <= 0x3fff ? 2 : g <= 0x1fffff ? 3 : g <= 0x0fffffff ? 4 : 5; }

// The low bits 0, 01, 011, 0111 and 1111 mark lengths 1 to 5: g = 300 becomes 300 * 4 + 1 = 1201
// in two bytes. In the 3- and 5-byte forms the last byte holds the high bits of g that the shifted
// store drops.
void cntput(unsigned char *p, uint32_t g) {
  switch (cntlen(g)) {
    case 1: p[0] = (unsigned char)(g * 2); break;
    case 2: ansst16(p, (uint16_t)(g * 4 + 1)); break;
    case 3: ansst16(p, (uint16_t)(g * 8 + 3)), p[2] = (unsigned char)(g >> 13); break;
    case 4: ansst32(p, g * 16 + 7); break;
    default: ansst32(p, g * 16 + 15), p[4] = (unsigned char)(g >> 28); break;
  }
}

void freebufs(anxxctx *c, int k) {
  for (int i = 0; i < k; i++) std::free(c[i].buf);
}
}  // namespace

int ranscompressx(const unsigned char *in, int inlen, unsigned char *out, unsigned char *outend) {
  int bs = seg_anx;
  if (bs < 1 || inlen < 0 || outend - out < 1024) return 0;
  // The 256 records (about 270 KiB) live on the heap rather than the stack.
  anxxctx *c = (anxxctx *)std::malloc(256 * sizeof(anxxctx));
  if (!c) return -1;
  for (int i = 0; i < 256; i++) {
    c[i].bs = bs;
    c[i].count = 0;
    // A multiple of bs, so a full buffer splits into whole blocks: 12288 gives 85 blocks, 1044480
    // bytes.
    c[i].cap = (1 << 20) / bs * bs;
    anseini(&c[i].st);
    c[i].link = out + 4 * i;
    c[i].buf = (unsigned char *)std::malloc((size_t)c[i].cap + 16);
    if (!c[i].buf) {
      freebufs(c, i);
      std::free(c);
      return -1;
    }
  }

  // Chunks go one after another; every link and count is checked for room before it is written.
  unsigned char *p = out + 1024;
  int ctx = 0;
  for (int i = 0; i < inlen && p; i++) {
    anxxctx *x = &c[ctx];
    x->buf[x->count++] = in[i];
    ctx = in[i];
    if (x->count < x->cap) continue;
    if (outend - p < 4) {
      p = nullptr;
      break;
    }
    // The offset lands in the context's table slot or in the first four bytes of its previous
    // chunk; this chunk reserves four of its own.
    ansst32(x->link, (uint32_t)(p - out));
    x->link = p;
    p = ansefct(&x->st, x->buf, x->count, x->bs, p + 4, outend);
    x->count = 0;
    anseini(&x->st);
  }
  for (int i = 0; i < 256 && p; i++) {
    anxxctx *x = &c[i];
    if (!x->count) continue;
    int k = cntlen((uint32_t)x->count);
    if (outend - p < 4 + k) {
      p = nullptr;
      break;
    }
    // The top bit marks a final chunk, which stores its count after the link field; a full chunk
    // stores none, its length being cap.
    ansst32(x->link, (uint32_t)(p - out) | 0x80000000u);
    x->link = p;
    cntput(p + 4, (uint32_t)x->count);
    p = ansefct(&x->st, x->buf, x->count, x->bs, p + 4 + k, outend);
  }
  for (int i = 0; i < 256; i++) anseexit(&c[i].st, p);
  freebufs(c, 256);
  std::free(c);
  return p ? (int)(p - out) : 0;
}

int ransdecompressx(const unsigned char *, int, unsigned char *) { return 0; }
