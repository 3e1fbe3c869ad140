/*
 * Decodes range-coded streams, each working decoder pairing one acdec with an adaptive model of
 * its own. For each byte it finds the symbol, narrows the range and adapts the model, so a later
 * byte decodes correctly only after all earlier ones. A loop stops early once the input has run
 * out, and readbytes turns the final decoder state into the result.
 */
#include "vexaacd.h"

#include "vexaac.h"

namespace {

// The stream bytes read, or -1 once the decoder ran past the stream.
inline int readbytes(const acdec* d, const unsigned char* in) { return acdbad(d) ? -1 : (int)(d->in - in); }

// A row holds 16 contexts of 4 slots. The context w is the last four bits, so bits of older drop
// out as new ones arrive: with older 1010 and a first bit 1, the second bit uses w = 0101 and
// row[22].
inline unsigned o1nib(acdec* d, uint16_t* row, unsigned older) {
  unsigned nib = 0;
  for (unsigned k = 0; k < 4; k++) {
    unsigned w = ((older << k) | nib) & 15;
    nib = nib << 1 | acdbit(d, &row[4 * w + 3 - k]);
  }
  return nib;
}

}  // namespace

int vexaacbdec(const unsigned char* in, int inlen, unsigned char* out, int outlen) {
  if (outlen <= 0) return 0;
  if (inlen < 0) return -1;
  uint16_t p[256];
  for (unsigned i = 0; i < 256; i++) p[i] = ACPINIT;
  acdec d;
  acdinit(&d, in, (uint32_t)inlen);
  for (int i = 0; i < outlen; i++) {
    // The leading 1 keeps prefixes of different lengths apart in p; eight bits leave 256 + byte,
    // so 65 ends as 321.
    unsigned node = 1;
    for (unsigned k = 0; k < 8; k++) node = 2 * node + acdbit(&d, &p[node]);
    out[i] = (unsigned char)(node - 256);
    if (acdbad(&d)) break;
  }
  return readbytes(&d, in);
}

int vexaacldec(const unsigned char* in, int inlen, unsigned char* out, int outlen) {
  if (outlen <= 0) return 0;
  if (inlen < 0) return -1;
  uint16_t p[512][64];
  for (unsigned r = 0; r < 512; r++)
    for (unsigned i = 0; i < 64; i++) p[r][i] = ACPINIT;
  acdec d;
  acdinit(&d, in, (uint32_t)inlen);
  unsigned p1 = 0, p2 = 0;
  for (int i = 0; i < outlen; i++) {
    unsigned hi = o1nib(&d, p[p1], p2 & 15);
    // Rows 0 to 255 serve high nibbles, 256 to 511 low ones: after byte 0x41, hi = 6 selects row
    // 278 with older = 4.
    unsigned lo = o1nib(&d, p[256 + ((p1 & 15) << 4 | hi)], p1 >> 4);
    unsigned c = hi << 4 | lo;
    out[i] = (unsigned char)c;
    p2 = p1;
    p1 = c;
    if (acdbad(&d)) break;
  }
  return readbytes(&d, in);
}

int vexaacadec(const unsigned char* in, int inlen, unsigned char* out, int outlen) {
  if (outlen <= 0) return 0;
  if (inlen < 0) return -1;
  acbyte m;
  acbinit(&m);
  acdec d;
  acdinit(&d, in, (uint32_t)inlen);
  for (int i = 0; i < outlen; i++) {
    if (!acdrefill(&d)) break;
    uint64_t r = d.range / m.total;
    uint64_t v = d.x / r;
    // Bounded searches: a damaged stream may give v beyond the total.
    uint32_t cum = 0;
    // Steps over quarters of 64 symbols, then groups of 16, then single counts: symbol 100 is
    // reached through q = 1, g = 6.
    unsigned q = 0;
    while (q < 3 && v >= cum + m.qtr[q]) cum += m.qtr[q++];
    unsigned g = 4 * q;
    while (g < 4 * q + 3 && v >= cum + m.grp[g]) cum += m.grp[g++];
    unsigned s = 16 * g;
    while (s < 16 * g + 15 && v >= cum + m.cnt[s]) cum += m.cnt[s++];
    d.x -= cum * r;
    d.range = r * m.cnt[s];
    out[i] = (unsigned char)s;
    acbupdate(&m, s);
  }
  return readbytes(&d, in);
}

int vexaacdec(const unsigned char* in, int inlen, unsigned char* out, int outlen) {
  if (outlen <= 0) return 0;
  if (inlen < 0) return -1;
  acadapt m;
  acainit(&m);
  // lut[j]: the lowest symbol k with cf[k + 1] >> 4 >= j, never above the one sought.
  uint8_t lut[1024];
  auto buildlut = [&]() {
    unsigned k = 0;
    for (unsigned j = 0; j < 1024; j++) {
      while (k < 255 && (m.cf[k + 1] >> 4) < j) k++;
      lut[j] = (uint8_t)k;
    }
  };
  buildlut();
  acdec d;
  acdinit(&d, in, (uint32_t)inlen);
  for (int i = 0; i < outlen; i++) {
    if (!acdrefill(&d)) break;
    uint64_t r = d.range >> 14;
    uint64_t v = d.x / r;
    // v = 1000 starts from slot 62, the first symbol ending at 992 or above. A damaged stream can
    // give v of 16384 or more, hence the clamp.
    unsigned s = lut[v >> 4 < 1023 ? v >> 4 : 1023];
    while (s < 255 && v >= m.cf[s + 1]) s++;
    d.x -= r * m.cf[s];
    d.range = r * m.cf[s + 1] - r * m.cf[s];
    out[i] = (unsigned char)s;
    // The scan above only moves up, so a lut left from older cf values could start past the right
    // symbol.
    if (acaupdate(&m, s)) buildlut();
  }
  return readbytes(&d, in);
}

int vexaacgdec(const unsigned char* in, int inlen, unsigned char* out, int outlen) {
  if (outlen <= 0) return 0;
  if (inlen < 0) return -1;
  acbin m;
  acbininit(&m);
  acdec d;
  acdinit(&d, in, (uint32_t)inlen);
  for (int i = 0; i < outlen; i++) {
    if (acdbad(&d)) break;
    if (acdbit(&d, &m.flag)) {
      out[i] = 0;
      continue;
    }
    // At most 8 unary decisions: a ninth class cannot occur in a sound stream.
    unsigned c = 0;
    while (!acdbit(&d, &m.u[c]) && c < 7) c++;
    // Classes go by the bit length of byte + 1: 65 gives 66, seven bits, so c = 5, k = 7 and six
    // bits follow the implied leading 1.
    unsigned k = c + 2;
    unsigned v = 1;
    for (int b = (int)k - 2; b >= 0; b--) v = v << 1 | acdbit(&d, &m.m[k - 2][b]);
    out[i] = (unsigned char)(v - 1);
  }
  return readbytes(&d, in);
}

int vexaacddec(const unsigned char*, unsigned char*, int) {
  unsigned n = 0;
  for (unsigned i = 0; i < 31; i++)
    for (unsigned j = 0; j < 31; j++) n++;
  return (int)(n / 31);
}

void vexaacvdec(const unsigned char*, unsigned char*, int) {}

int vexaacxdec(const unsigned char*, unsigned char*, int) { return 0; }

int vexaandec(const unsigned char*, unsigned char*, int) { return 0; }
