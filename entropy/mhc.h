#pragma once
// VexaHF encoder: block Huffman coding into four interleaved bit streams.
#include <atomic>
#include <cstdint>

// The coding loop's AVX2 build, used where the BMI2 one would be (see hfbmi2):
// -1 until the first block, then 1 when the processor has AVX2, else 0. Storing 0
// keeps the BMI2 build; all builds give the same bytes.
extern std::atomic<int> hfavx2;

// One code table entry: length 0 (absent) or 1..12, and the canonical code in its low bits.
struct hfcode {
  uint16_t len;
  uint16_t code;
};

// Fills counts[256] with the byte histogram of in[0..n) and returns the highest
// byte value present + 1, or 1 when no value above 0 occurs.
unsigned cntcalc(const unsigned char* in, uint32_t n, uint32_t* counts);

// Builds the length-limited canonical code of symbols 0..n-1 into codes[256]
// (all 256 entries are set). Returns maxlen, or 1 for the two-entry table used
// when at most one symbol is present. Needs 2^maxlen >= present symbols, maxlen <= 15.
unsigned mhenctab(const uint32_t* counts, unsigned n, unsigned maxlen, hfcode* codes);

// The code lengths of mhenctab alone, one per symbol, into lens[256].
unsigned mhenclen(const uint32_t* counts, unsigned n, unsigned maxlen, uint16_t* lens);

// Codes in[0..inlen) in blocks of bsize bytes (0: one block) into [out, outend)
// and returns the end of the stream. Writes nothing outside [out, outend); when
// the finished stream does not fit there it returns out (no stream). The region
// may end where the input begins, but must not overlap it.
unsigned char* mheenc(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                      unsigned char* outend);

// Reverse-order twin: codes the input from its end (blocks cut from the end, each
// block's bytes last to first) under a 12-byte head of the ends of bodies 1 to 3,
// body 0 ending with the stream; decoded by mhdeci.
unsigned char* mheencr(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                       unsigned char* outend);
