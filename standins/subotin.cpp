/*
 * Codes symbols by narrowing a 32-bit interval in proportion to their counts in an adaptive model.
 * Encoder and decoder run the same narrowing, normalizing and model update after each symbol, so
 * both must start from equal models and stay in step. Errors are latched in err while coding goes
 * on, so callers can test it after a run of symbols.
 */
#include "subotin.h"

static const uint32_t kTop = 1u << 24, kBot = 1u << 16;

static void outbyte(SubCoder *rc, uint8_t b) {
  if (rc->pos >= rc->cap) {
    rc->err = SUB_IO;
    return;
  }
  rc->out[rc->pos++] = b;
}

static uint8_t inbyte(SubCoder *rc) {
  if (rc->pos >= rc->cap) {
    rc->err = SUB_IO;
    return 0;
  }
  return rc->in[rc->pos++];
}

// Total of the counts below sym, summed from the nearest pivot.
static uint32_t cumbelow(const SubModel *m, int sym) {
  // The pivots must be in ascending order. sym_third has no total of its own: symbols from there
  // up to sym_half are reached by subtracting downwards from cum_half.
  uint32_t c;
  int s;
  if (sym < m->sym_5_22) {
    for (c = 0, s = 0; s < sym; s++) c += m->freq[s];
  } else if (sym < m->sym_third) {
    for (c = m->cum_5_22, s = m->sym_5_22; s < sym; s++) c += m->freq[s];
  } else if (sym < m->sym_half) {
    for (c = m->cum_half, s = sym; s < m->sym_half; s++) c -= m->freq[s];
  } else if (sym < m->sym_2_3) {
    for (c = m->cum_half, s = m->sym_half; s < sym; s++) c += m->freq[s];
  } else {
    for (c = m->cum_2_3, s = m->sym_2_3; s < sym; s++) c += m->freq[s];
  }
  return c;
}

// A pivot total is refreshed only when the loop meets its symbol, so pivots must lie below nsym.
static void recount(SubModel *m) {
  uint32_t c = 0;
  for (int s = 0; s < m->nsym; s++) {
    if (s == m->sym_5_22) m->cum_5_22 = c;
    if (s == m->sym_half) m->cum_half = c;
    if (s == m->sym_2_3) m->cum_2_3 = c;
    c += m->freq[s];
  }
  m->totfreq = c;
}

static void update(SubModel *m, int sym) {
  if (!m->adapt) return;
  m->freq[sym] += m->incr;
  m->totfreq += m->incr;
  if (sym < m->sym_5_22) m->cum_5_22 += m->incr;
  if (sym < m->sym_half) m->cum_half += m->incr;
  if (sym < m->sym_2_3) m->cum_2_3 += m->incr;
  if (m->totfreq > m->limit) {
    // Rounding up keeps a count of 1 at 1; a count of 0 would leave its symbol an empty range.
    for (int s = 0; s < m->nsym; s++) m->freq[s] = (m->freq[s] + 1) / 2;
    recount(m);
  }
}

static void normalize(SubCoder *rc, bool enc) {
  for (;;) {
    if ((rc->low ^ (rc->low + rc->range)) >= kTop) {
      if (rc->range >= kBot) return;
      // The interval is small but straddles a top-byte boundary, so it is cut at the next multiple
      // of 2^16. With low 0x12FFFF00 and range 0x8000, range becomes 0x100; 0x12 goes out and the
      // range grows back to 0x10000.
      rc->range = (0u - rc->low) & (kBot - 1);
    }
    if (enc) outbyte(rc, (uint8_t)(rc->low >> 24));
    else rc->code = rc->code << 8 | inbyte(rc);
    rc->low <<= 8;
    rc->range <<= 8;
  }
}

void StartEncode(SubCoder *rc, unsigned char *out, unsigned long cap) {
  rc->low = 0;
  rc->range = 0xFFFFFFFFu;
  rc->code = 0;
  rc->out = out;
  rc->in = nullptr;
  rc->pos = 0;
  rc->cap = cap;
  rc->err = SUB_OK;
}

void EncodeSymbol(SubCoder *rc, SubModel *m, int sym) {
  if (sym < 0 || sym >= m->nsym) {
    rc->err = SUB_RANGE;
    return;
  }
  // Normalizing leaves range at 2^16 or more, so r is at least 1 while the total is at most 65536.
  uint32_t r = rc->range / m->totfreq;
  rc->low += cumbelow(m, sym) * r;
  rc->range = m->freq[sym] * r;
  normalize(rc, true);
  update(m, sym);
}

// Pushes out all four bytes of low, matching the four that StartDecode loads ahead.
void FinishEncode(SubCoder *rc) {
  for (int i = 0; i < 4; i++) {
    outbyte(rc, (uint8_t)(rc->low >> 24));
    rc->low <<= 8;
  }
}

void StartDecode(SubCoder *rc, const unsigned char *in, unsigned long cap) {
  rc->low = 0;
  rc->range = 0xFFFFFFFFu;
  rc->code = 0;
  rc->out = nullptr;
  rc->in = in;
  rc->pos = 0;
  rc->cap = cap;
  rc->err = SUB_OK;
  for (int i = 0; i < 4; i++) rc->code = rc->code << 8 | inbyte(rc);
}

int DecodeSymbol(SubCoder *rc, SubModel *m) {
  uint32_t r = rc->range / m->totfreq;
  uint32_t t = (rc->code - rc->low) / r;
  if (t >= m->totfreq) {
    rc->err = SUB_RANGE;
    return 0;
  }
  int s;
  uint32_t c;
  // Starts at the closest pivot at or below t, then walks up. With counts 3, 1, 4 and t = 3, the
  // walk from 0 passes symbol 0 and stops at symbol 1 with c = 3.
  if (t < m->cum_half) {
    if (t < m->cum_5_22) { s = 0; c = 0; }
    else { s = m->sym_5_22; c = m->cum_5_22; }
  } else if (t < m->cum_2_3) {
    s = m->sym_half;
    c = m->cum_half;
  } else {
    s = m->sym_2_3;
    c = m->cum_2_3;
  }
  while (c + m->freq[s] <= t) c += m->freq[s++];
  rc->low += c * r;
  rc->range = m->freq[s] * r;
  normalize(rc, false);
  update(m, s);
  return s;
}
