/*
 * Turns a byte buffer into a range-coded stream under one of five adaptive models, each with an
 * unbounded and a bounded entry point over one shared body. A body sets up acenc through start(),
 * codes every byte with a model that lives on its stack and starts fresh per call, and returns
 * what acflush() gives. Three models code bit by bit through acbit(); the other two narrow the
 * interval once per byte. The remaining entry points are stubs that code nothing.
 */
#include "vexaacc.h"

#include <cstdio>
#include <cstdlib>

#include "vexaac.h"

namespace {

// Walks a binary tree from node 1, top bit first, so each bit's probability depends on the bits
// above it. 0x41 uses nodes 1, 2, 5, 10, 20, 40, 80, 160; entry 0 is never used.
inline void o0byte(acenc* e, uint16_t* p, unsigned c) {
  unsigned node = 1;
  for (int k = 7; k >= 0; k--) {
    unsigned b = (c >> k) & 1;
    acbit(e, &p[node], b);
    node = 2 * node + b;
  }
}

// Bit k of a nibble uses entry 4w + 3 - k, w being the 4 bits before it in N, nibble.
inline void o1nib(acenc* e, uint16_t* row, unsigned older, unsigned nib) {
  for (unsigned k = 0; k < 4; k++) {
    // The window holds just bits already coded: with older 0110 and nib 1011, k = 2 gives w = 1010
    // and entry 41.
    unsigned w = ((older << 4 | nib) >> (4 - k)) & 15;
    acbit(e, &row[4 * w + 3 - k], (nib >> (3 - k)) & 1);
  }
}

inline void binbyte(acenc* e, acbin* m, unsigned c) {
  unsigned v = c + 1;
  acbit(e, &m->flag, v == 1);
  if (v == 1) return;
  // k is the bit length of v, 2 to 9, sent as zeros closed by a one. Byte 4 gives v = 5, k = 3:
  // flag 0, u[0] 0, u[1] 1, then digits 0 and 1 from m[1].
  unsigned k = 32 - (unsigned)__builtin_clz(v);
  for (unsigned i = 0; i + 2 <= k; i++) acbit(e, &m->u[i], i + 2 == k);
  for (int b = (int)k - 2; b >= 0; b--) acbit(e, &m->m[k - 2][b], (v >> b) & 1);
}

[[noreturn]] void overflow() {
  // The reported place is fixed, so logs of this failure stay comparable.
  std::fprintf(stderr, "%s:%s:%d:", __FILE__, "vexaacgenc", 36);
  std::fprintf(stderr, "overflow");
  std::fflush(stderr);
  std::exit(-1);
}

}  // namespace

// Each coder codes into [out, outend), or without bound when outend is null.
static bool start(acenc* e, unsigned char* out, unsigned char* outend) {
  // A region under two words makes start() fail, and the encoder returns 0 with nothing written.
  if (!outend) {
    acinit(e, out);
    return true;
  }
  return acinitb(e, out, outend);
}

static int o0enc(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend) {
  acenc e;
  if (!start(&e, out, outend)) return 0;
  uint16_t p[256];
  for (unsigned i = 0; i < 256; i++) p[i] = ACPINIT;
  for (int i = 0; i < inlen; i++) o0byte(&e, p, in[i]);
  o0byte(&e, p, 0);
  o0byte(&e, p, 0);
  return acflush(&e);
}

static int o1enc(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend) {
  acenc e;
  if (!start(&e, out, outend)) return 0;
  static_assert(sizeof(uint16_t[512][64]) == 65536, "o1 model is 64 KiB");
  uint16_t p[512][64];
  for (unsigned r = 0; r < 512; r++)
    for (unsigned i = 0; i < 64; i++) p[r][i] = ACPINIT;
  unsigned p1 = 0, p2 = 0;
  for (int i = 0; i < inlen; i++) {
    unsigned c = in[i], hi = c >> 4, lo = c & 15;
    // The row is the 8 bits just before the nibble, and the 4 bits before those start the window.
    // After 0x61, byte 0x62 uses row 0x61, then row 256 + 0x16.
    o1nib(&e, p[p1], p2 & 15, hi);
    o1nib(&e, p[256 + ((p1 & 15) << 4 | hi)], p1 >> 4, lo);
    p2 = p1;
    p1 = c;
  }
  return acflush(&e);
}

static int byteenc(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend) {
  acenc e;
  if (!start(&e, out, outend)) return 0;
  acbyte m;
  acbinit(&m);
  for (int i = 0; i < inlen; i++) {
    unsigned s = in[i], q = s >> 6, g = s >> 4;
    // For s = 0x62 this adds qtr[0], grp[4..5] and cnt[0x60..0x61].
    uint32_t cum = 0;
    for (unsigned j = 0; j < q; j++) cum += m.qtr[j];
    for (unsigned j = 4 * q; j < g; j++) cum += m.grp[j];
    for (unsigned j = 16 * g; j < s; j++) cum += m.cnt[j];
    // Range is at least 2^32 here and total at most 65023, so r exceeds 2^16 and one
    // renormalisation per byte is enough.
    uint64_t r = e.range / m.total;
    acaddlow(&e, cum * r);
    e.range = r * m.cnt[s];
    acrenorm(&e);
    acbupdate(&m, s);
  }
  return acflush(&e);
}

static int adaptenc(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend) {
  acenc e;
  if (!start(&e, out, outend)) return 0;
  acadapt m;
  acainit(&m);
  for (int i = 0; i < inlen; i++) {
    unsigned s = in[i];
    uint64_t r = e.range >> 14;
    // Counts never drop below 1 and their sum at a rebuild stays below 2^14, so cf[] rises
    // strictly and the new range cannot be 0.
    uint32_t lo = m.cf[s], hi = m.cf[s + 1];
    acaddlow(&e, lo * r);
    e.range = r * (hi - lo);
    acrenorm(&e);
    acaupdate(&m, s);
  }
  return acflush(&e);
}

static int binenc(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend) {
  acenc e;
  if (!start(&e, out, outend)) return 0;
  acbin m;
  acbininit(&m);
  for (int i = 0; i < inlen; i++) {
    binbyte(&e, &m, in[i]);
    // A bounded stream that is already lost fails with 0 instead.
    if ((int64_t)4 * e.nw > inlen && !e.full) overflow();
  }
  // These closing bytes and the flush come after the length test, so a short input may still give
  // a longer stream.
  binbyte(&e, &m, 254);
  binbyte(&e, &m, 254);
  return acflush(&e);
}

int vexaacbenc(const unsigned char* in, int inlen, unsigned char* out) { return o0enc(in, inlen, out, nullptr); }
int vexaaclenc(const unsigned char* in, int inlen, unsigned char* out) { return o1enc(in, inlen, out, nullptr); }
int vexaacaenc(const unsigned char* in, int inlen, unsigned char* out) { return byteenc(in, inlen, out, nullptr); }
int vexaacenc(const unsigned char* in, int inlen, unsigned char* out) { return adaptenc(in, inlen, out, nullptr); }
int vexaacgenc(const unsigned char* in, int inlen, unsigned char* out) { return binenc(in, inlen, out, nullptr); }

// In the bounded forms 0 means no fit; an 8-byte stream needs a 12-byte region.
int vexaacbenc_(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend) {
  return o0enc(in, inlen, out, outend);
}
int vexaaclenc_(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend) {
  return o1enc(in, inlen, out, outend);
}
int vexaacaenc_(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend) {
  return byteenc(in, inlen, out, outend);
}
int vexaacenc_(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend) {
  return adaptenc(in, inlen, out, outend);
}
int vexaacgenc_(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend) {
  return binenc(in, inlen, out, outend);
}

int vexaacdenc(const unsigned char*, int, unsigned char*) {
  unsigned n = 0;
  for (unsigned i = 0; i < 31; i++)
    for (unsigned j = 0; j < 31; j++) n++;
  return (int)(n / 31);
}

void vexaacvenc(const unsigned char*, int, unsigned char*) {}

int vexaacxenc(const unsigned char*, int, unsigned char*) { return 0; }

void vexaacini() {}

int vexaanenc(const unsigned char*, int, unsigned char*) { return 0; }
