#pragma once
// VexaANX family: coder state, frequency-table codes and the kernel selectors.
#include <cstdint>
#include <cstring>

// Coder state of one stream and direction.
struct anxstate {
  uint32_t x[8];      // decoder states (VexaANS keeps four u64 states in the same 32 bytes)
  uint32_t lastn;     // entries - 1 of the reference table
  uint32_t ref[256];  // reference frequency table
};

// Kernel forms. The encoder writes the whole stream for the whole input and returns
// its end, or nullptr when it would not fit before outend (nothing is written outside
// out..outend). The decoder decodes one block from the stream in..inend and returns the
// next stream byte, or nullptr on a damaged block header or when a read would pass inend.
typedef unsigned char *(*ansencfn)(anxstate *st, const unsigned char *in, int inlen, int blocksize,
                                   unsigned char *out, unsigned char *outend);
typedef const unsigned char *(*ansdecfn)(anxstate *st, const unsigned char *in, const unsigned char *inend,
                                         int blocklength, unsigned char *out);

extern ansencfn ansefct;
extern ansdecfn ansdfct;

// Select the kernels for an instruction-set level; anscset also fills the reciprocal table.
void anscset(int level);
void ansdset(int level);

void anseini(anxstate *st);
void anseexit(anxstate *st, unsigned char *end);
// Reads the 33-byte head and the head table at *p and advances *p to the first block;
// returns 0, or -1 when the head table is damaged or does not end before end.
int ansdini(anxstate *st, const unsigned char **p, const unsigned char *end);

// Head table code of t[0..n-1]; returns the end of the words written.
unsigned char *headwr(const uint32_t *t, unsigned char *out, int n);
// Reads a head table from in..end into t (zero-filled to 256), n - 1 into *m; nullptr when
// damaged or cut short.
const unsigned char *headrd(uint32_t *t, const unsigned char *in, const unsigned char *end, uint32_t *m);
// Block header of f[0..n-1] against the state; moves the state on to f.
unsigned char *ansheadwr(anxstate *st, const uint32_t *f, unsigned char *out, int n);
// Checks the state's table (lastn + 1 <= 256 entries summing to 2048), stores it into the
// frequency fields of the (frequency, cumulative) pairs table[2i], table[2i+1], and reads
// the header (in..end) that moves the state on. nullptr when the table or the header is
// damaged or cut short.
const unsigned char *ansheadrd(anxstate *st, uint16_t *table, const unsigned char *in, const unsigned char *end,
                               int *n);

// Room for one block header or head table as the encoder writes them (frequencies of at
// most 2048 code in at most 25 bits; 2304 bytes hold 257 codes of even 63 bits).
enum { ANS_HEADMAX = 2304 };

// Little-endian loads and stores.
static inline uint16_t ansld16(const unsigned char *p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
static inline uint32_t ansld32(const unsigned char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
static inline uint64_t ansld64(const unsigned char *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
static inline void ansst16(unsigned char *p, uint16_t v) { std::memcpy(p, &v, 2); }
static inline void ansst32(unsigned char *p, uint32_t v) { std::memcpy(p, &v, 4); }
static inline void ansst64(unsigned char *p, uint64_t v) { std::memcpy(p, &v, 8); }
