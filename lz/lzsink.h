#pragma once
// Token sinks of the hash-based parsers (levels 0 to 2): each takes a literal run and
// the match after it, and at the end the last literals and the raw tail.
#include <cstddef>
#include <cstdint>

#include "lzhw.h"
#include "lzwrite.h"

struct lz8sink {
  unsigned char *op;
  void match(const unsigned char *lit, size_t nlit, size_t len, size_t off) { op = lz8tok(op, lit, nlit, len, off); }
  void finish(const unsigned char *lit, size_t nlit, const unsigned char *, size_t ntail) {
    op = lz8end(op, lit, nlit, ntail);
  }
};

template <unsigned MMIN>
struct lzbsink {
  unsigned char *op;
  void match(const unsigned char *lit, size_t nlit, size_t len, size_t off) {
    op = lzbtok(op, lit, nlit, len, off, MMIN);
  }
  void finish(const unsigned char *lit, size_t nlit, const unsigned char *, size_t ntail) {
    op = lzbend(op, lit, nlit, ntail);
  }
};

// These parsers never refer to a recent offset: every match is offset + 4.
struct lzhsink {
  lzhwriter *wr;
  int n;
  void match(const unsigned char *lit, size_t nlit, size_t len, size_t off) {
    lzhwtok(wr, lit, lit + nlit, (uint32_t)len, (uint32_t)off + 4);
  }
  void finish(const unsigned char *lit, size_t nlit, const unsigned char *, size_t) {
    n = lzhwend(wr, lit, lit + nlit);
  }
};
