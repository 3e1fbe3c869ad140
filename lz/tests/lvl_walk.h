#pragma once
// A plain reader of lzh streams that lists their tokens: every chunk chain is
// followed link by link and each chunk's symbols decoded whole, extra bits are
// read one by one and every byte is copied singly. It shares nothing with the
// decoder but the VexaHF stream decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lzprim.h"
#include "lztestutil.h"
#include "mhd.h"

namespace lztest {

struct LzhWalk {
  const Bytes &s;
  bool bad = false;

  struct Stream {
    int kind = 0;  // 0 literal lengths, 1 tokens, 2 match lengths, 3 offsets
    size_t link = 0;
    uint32_t deflt = 0, bsize = 0;
    std::vector<unsigned char> sym;
    size_t pos = 0;
    size_t bit = 0;  // absolute bit position of the next extra bit
    size_t raw = 0;  // next byte of the raw area (literal lengths)
  };

  explicit LzhWalk(const Bytes &stream) : s(stream) {}

  uint32_t word(size_t at) {
    if (at + 4 > s.size()) {
      bad = true;
      return 0;
    }
    return (uint32_t)s[at] | (uint32_t)s[at + 1] << 8 | (uint32_t)s[at + 2] << 16 | (uint32_t)s[at + 3] << 24;
  }

  // A VexaHF stream of n symbols at at, its length taken from its head.
  bool huff(size_t at, uint32_t n, unsigned bsize, std::vector<unsigned char> *out) {
    const uint32_t len = word(at);
    if (bad || len > s.size() - at) return bad = true, false;
    out->assign(n, 0);
    if (!mhdec(s.data() + at, len, bsize, out->data(), (int)n)) return bad = true, false;
    return true;
  }

  bool open(Stream &st) {
    const uint32_t l = word(st.link);
    if (bad) return false;
    size_t at = l & 0x7FFFFFFF;
    st.link = at;
    at += 4;
    uint32_t count = st.deflt;
    if (l >> 31) {
      if (at >= s.size()) return bad = true, false;
      Bytes rest(s.begin() + (ptrdiff_t)at, s.end());
      rest.resize(rest.size() + 8);
      const unsigned char *q = rest.data();
      count = lzgetvint(q);
      at += (size_t)(q - rest.data());
    }
    if (count == 0) return bad = true, false;
    size_t hf = at;
    if (st.kind == 0) {
      const size_t d1 = at, d2 = at + 4;
      st.raw = d1 + word(d1);
      hf = d2 + word(d2);
      st.bit = 8 * (at + 8);
    } else if (st.kind != 1) {
      hf = at + word(at);
      st.bit = 8 * (at + 4);
    }
    st.pos = 0;
    return !bad && huff(hf, count, st.bsize, &st.sym);
  }

  bool symbol(Stream &st, unsigned *v) {
    if (st.pos == st.sym.size() && !open(st)) return false;
    *v = st.sym[st.pos++];
    return true;
  }

  bool number(Stream &st, uint32_t *x) {
    unsigned c;
    if (!symbol(st, &c)) return false;
    if (c < 16) {
      *x = c;
      return true;
    }
    const unsigned n = c / 8 - 1;
    uint32_t e = 0;
    for (unsigned i = 0; i < n; i++, st.bit++) {
      if (st.bit / 8 >= s.size()) return bad = true, false;
      e |= (uint32_t)(s[st.bit / 8] >> (st.bit % 8) & 1) << i;
    }
    *x = ((8u + (c & 7)) << n) | e;
    return true;
  }

  // The block of outlen bytes and its tokens (the end token's len is the raw
  // tail; blocks of at most 30 bytes have no tokens). off is the offset a token
  // copies from, form 1 when it came from the recent-offset list.
  bool walk(size_t outlen, unsigned mmin, unsigned R, Bytes *out, std::vector<Token> *toks) {
    out->clear();
    toks->clear();
    const uint32_t area = word(0), nlits = word(4);
    if (bad || area > s.size()) return false;
    const size_t tail = nlits < 30 ? nlits : 30;
    if (s.size() - area < tail) return false;
    if (outlen <= 30) {
      if (tail != outlen) return false;
      out->assign(s.begin() + area, s.begin() + (ptrdiff_t)(area + outlen));
      return true;
    }
    std::vector<unsigned char> lits;
    if (nlits > 30 && !huff(area + 30, nlits - 30, 10240, &lits)) return false;
    // Default counts and block sizes; the first links are header words 2 to 5.
    auto mk = [](int kind, uint32_t deflt, uint32_t bsize) {
      Stream st;
      st.kind = kind;
      st.link = 8 + 4 * (size_t)kind;
      st.deflt = deflt;
      st.bsize = bsize;
      return st;
    };
    Stream ll = mk(0, 0x100000, 0x4000), tk = mk(1, 0x7FE000, 0x2C00), ml = mk(2, 0x100000, 0x4000),
           of = mk(3, 0x3FF000, 0x2C00);
    size_t li = 0;
    uint32_t rec[4] = {1, 1, 1, 1};
    for (;;) {
      unsigned t;
      uint32_t x;
      if (!symbol(tk, &t)) return false;
      Token k{};
      k.len = mmin + (t & 31);
      if ((t & 31) == 31) {
        if (!number(ml, &x)) return false;
        k.len += x;
      }
      k.nlit = t >> 5;
      if (k.nlit == 7) {
        if (!number(ll, &x)) return false;
        k.nlit += x;
      }
      if (outlen - out->size() < k.nlit) return false;
      if (k.nlit <= R) {
        if (lits.size() - li < k.nlit) return false;
        out->insert(out->end(), lits.begin() + (ptrdiff_t)li, lits.begin() + (ptrdiff_t)(li + k.nlit));
        li += k.nlit;
      } else {
        if (ll.raw > s.size() || s.size() - ll.raw < k.nlit) return false;
        out->insert(out->end(), s.begin() + (ptrdiff_t)ll.raw, s.begin() + (ptrdiff_t)(ll.raw + k.nlit));
        ll.raw += k.nlit;
      }
      if (!number(of, &x)) return false;
      if (x == 4) {
        const size_t rest = outlen - out->size();
        if (rest != tail || li != lits.size()) return false;
        out->insert(out->end(), s.begin() + area, s.begin() + (ptrdiff_t)(area + tail));
        k.off = 0;
        k.len = rest;
        toks->push_back(k);
        return true;
      }
      if (x < 4) {
        const uint32_t d = rec[x];
        for (unsigned i = x; i > 0; i--) rec[i] = rec[i - 1];
        rec[0] = d;
        k.form = 1;
      } else {
        rec[3] = rec[2], rec[2] = rec[1], rec[1] = rec[0], rec[0] = x - 4;
      }
      k.off = rec[0];
      if (k.off == 0 || k.off > out->size() || outlen - out->size() < k.len) return false;
      for (size_t i = 0; i < k.len; i++) out->push_back((*out)[out->size() - k.off]);
      toks->push_back(k);
    }
  }
};

}  // namespace lztest
