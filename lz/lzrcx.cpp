/*
 * Builds one lzr block through callbacks from the optimal parser. lzrcx allocates the coder and
 * the policy, then hands over to optparse; the policy prices lengths from the coder's models,
 * codes chosen items in emit and the leftover bytes in end. Since emit works on the same coder
 * that pricing reads, winstart decides when cached prices are dropped.
 */
#include "lzrcx.h"

#include <cstring>
#include <memory>
#include <new>

#include "trielz.h"

// The price caches are refreshed after this many coded bytes, a longer wait each time.
static const int lzrsched[] = {64, 128, 256, 512, 1024, 2048};

void lzropt::init(const unsigned char *src, uint32_t n, lzrenc *enc) {
  in = src;
  inlen = n;
  e = enc;
  countdown = 0;
  sched = 0;
  cnew = 0;
  win = 0;
  std::memset(lenw, 0, sizeof lenw);
}

void lzropt::winstart(long, int) {
  // The window number fills the upper 16 bits of a lenw entry, so at 65536 the entries are wiped
  // and numbering restarts at 1; tag 0 stays free for empty entries.
  if (++win == 0x10000) {
    std::memset(lenw, 0, sizeof lenw);
    win = 1;
  }
  if (countdown > 0) return;
  std::memset(lenc, 0, sizeof lenc);
  for (auto &r : lenfill)
    for (uint16_t &f : r) f = 1 << 8;
  std::memset(slotc, 0, sizeof slotc);
  std::memset(lowc, 0, sizeof lowc);
  countdown = lzrsched[sched];
  if (sched < 5) sched++;
}

int32_t lzropt::lenpricenew(unsigned row, unsigned pb, uint32_t l) {
  const lzrmodels &m = e->m;
  int32_t c;
  if (l == 2) {
    c = lzrprice(m.len2[row][pb], 1);
  } else {
    c = lzrprice(m.len2[row][pb], 0);
    // Length 9 gives v = 8 and s = 2: two zeros and a one, then the three bits 000 below v's
    // leading one.
    const uint32_t v = l - 1;
    const unsigned s = 30 - (unsigned)__builtin_clz(v);
    for (unsigned i = 0; i < s; i++) c += lzrprice(m.lenun[row][i], 0);
    c += lzrprice(m.lenun[row][s], 1);
    for (int i = (int)s; i >= 0; i--) c += lzrprice(m.lenbits[s][i], (v >> i) & 1);
  }
  if (l < 128) lenc[row][pb][l] = (uint16_t)c;
  else if (l < LZR_LENW) lenw[row][pb][l] = win << 16 | (uint32_t)c;
  return c;
}

void lzropt::emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off) {
  // A literal after a token cut at the window's end lies inside that token.
  if (s < a) return;
  if (s == in) return;  // the first byte rides in the initial code
  const size_t pos = (size_t)(s - in);
  // A negative off picks a repeat offset: -1 is rep[0], -4 is rep[3].
  const uint32_t d = off > 0 ? (uint32_t)off : off < 0 ? e->rep[-1 - off] : 0;
  if (d > pos) optfatal("lzrcx", (long)d, (long)pos);
  lzrcitem(e, in, pos, off, len);
  countdown -= (int)len;
}

int lzropt::end(const unsigned char *a, const unsigned char *) {
  // Byte 0 is already in the initial code, so the tail starts at byte 1 at the earliest.
  const unsigned char *p = a > in + 1 ? a : in + 1;
  for (; p < in + inlen; p++) lzrcbyte(e, *p);
  return lzrcend(e);
}

int lzrcx(lzparams *p) {
  const uint32_t inlen = (uint32_t)p->inlen;
  if (p->inlen <= 0) return 0;
  if (inlen > trieposmax) return -1;
  std::unique_ptr<lzrenc> enc(new (std::nothrow) lzrenc);
  std::unique_ptr<lzropt> f(new (std::nothrow) lzropt);
  if (!enc || !f) return -1;
  lzrcini(enc.get(), p->out, p->outlen > 0 ? (size_t)p->outlen : 0, p->in[0]);
  f->init(p->in, inlen, enc.get());
  return optparse(f.get(), p->in, inlen);
}
