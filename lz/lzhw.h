#pragma once
// lzh stream writer: buffers the token, offset and length streams of a parse,
// stages literals downward from the top of the output, flushes each stream as a
// chunk when it reaches its default count and writes the header and the literal
// area at the finish.
#include <cstdint>

// Default symbol counts of a full chunk, and the VexaHF block size of each stream.
enum : uint32_t {
  LZH_LITN = 0x100000,   // literal lengths
  LZH_TOKN = 0x7FE000,   // tokens
  LZH_MLN = 0x100000,    // match lengths
  LZH_OFSN = 0x3FF000,   // offsets
  LZH_TOKBS = 0x2C00,    // tokens and offsets
  LZH_LENBS = 0x4000,    // both length streams
  LZH_LITBS = 10240,     // the literal area
  LZH_TAIL = 30,         // raw tail of a block
};

// One numbered stream: symbols with their extra-bit counts and values.
struct lzhnums {
  unsigned char *sym;
  unsigned char *nbits;
  uint32_t *bits;
};

struct lzhwriter {
  const unsigned char *in, *inend;
  unsigned char *out, *oend;
  unsigned char *w;  // next chunk goes here; only grows
  unsigned char *b;  // lower end of the literal staging area; only falls
  unsigned mmin, r;
  lzhnums lit, ml, ofs;
  uint32_t *runlen, *runstart;  // per literal-length symbol: run length and start
  unsigned char *tok;
  uint32_t nlit, ntok, nml, nofs;
  unsigned char *link[4];  // pending link word of literal lengths, tokens, match lengths, offsets
  int fail;                // set once the stream cannot fit
};

// Allocates the buffers; the stream goes to out, the staging area grows down from
// out + outlen. Returns 0, or -1 (nothing held) when memory is short.
int lzhwini(lzhwriter *wr, const unsigned char *in, uint32_t inlen, unsigned char *out, uint32_t outlen,
            unsigned mmin, unsigned r);
// Appends a token: literals a..s, then a match of len bytes (len >= mmin) coded with
// the offset value v (0..3 a recent offset, else offset + 4).
void lzhwtok(lzhwriter *wr, const unsigned char *a, const unsigned char *s, uint32_t len, uint32_t v);
// Ends the block: the end token with the literals a..e, the raw tail e..end, the
// chunks, the header and the literal area. Frees the buffers and returns the stream
// length, or 0 when the stream does not fit in the output.
int lzhwend(lzhwriter *wr, const unsigned char *a, const unsigned char *e);
// Frees the buffers without finishing (after a failure of the caller).
void lzhwfree(lzhwriter *wr);

// A number as its symbol and extra bits.
static inline unsigned lzhnumsym(uint32_t x, unsigned *nbits) {
  if (x < 16) {
    *nbits = 0;
    return x;
  }
  unsigned t = 31 - (unsigned)__builtin_clz(x);
  unsigned n = t - 3;
  *nbits = n;
  return (((x >> n) & 7) | (t << 3)) - 16;
}
