#pragma once
// VexaHF decoder: whole-stream decoding and the incremental block reader.
#include <cstddef>
#include <cstdint>

// 64-bit window of one bit stream and how many of its bits (from the top) are used.
struct hfwin {
  uint64_t w;
  uint32_t used;
};

// State of an open VexaHF stream, kept by the caller between blocks.
struct hfreader {
  const unsigned char* pos[4];    // first byte of each stream's current window
  hfwin win[4];
  const unsigned char* head;      // no window starts below the head
  const unsigned char* start[4];  // first byte of each body: used bits stay above it
  int bad;                        // set once the stream proved damaged
};

// Decode table entry: code length 1..12 and symbol, indexed by the next 12 bits.
struct hfdent {
  uint8_t len;
  uint8_t sym;
};

// Per-length view of a canonical code: the table kind of the reverse-order twin.
struct hfdtabc {
  uint16_t limit[14];  // first 12-bit left-aligned code beyond length l
  int16_t first[14];   // index in sym[] of code c of length l is first[l] + c
  uint8_t len[4096];   // code length by 12-bit prefix
  uint8_t sym[256];    // symbols in canonical order
  unsigned nsym;
};

// Builds the 4096-entry table from n byte lengths; the width is always 12 bits.
// Returns 0, or -1 when a length exceeds 12 or the code is not exactly complete.
int mhdectab(const unsigned char* lengths, unsigned n, unsigned width, hfdent* table);
int mhdectabc(const unsigned char* lengths, unsigned n, hfdtabc* t);

// Opens reader on the stream whose head is at head, with avail bytes readable
// from head on (the stream and whatever follows it). Returns 0, or -1 (and marks
// the reader bad) when the head's offsets are out of order or the stream exceeds
// avail. No block read from the reader leaves the stream.
int mhdini(hfreader* reader, const unsigned char* head, size_t avail);

// Decodes the next block, of n bytes as the encoder cut it, into out[0..n).
// Returns 0, or -1 when the stream is damaged (the reader then stays bad).
int mhdecb(hfreader* reader, uint32_t n, unsigned char* out);

// Block decoder under mhdec and mhdecb; reads and updates the reader in place.
int mhddec_(hfreader* reader, uint32_t n, unsigned char* out);

// The reverse-order twin's block decoder: writes the block ending at end, from
// its end towards its start.
int mhddeci_(hfreader* reader, uint32_t n, unsigned char* end);

// Moves each position to the lowest byte holding used bits, so a further read
// would start with the byte below.
void mhdexit(hfreader* reader);

// Decodes outlen bytes, cut in blocks of bsize (0: one block), from the stream of
// inlen bytes at in. Returns in + inlen, or nullptr on a damaged stream (decoding
// stops there; nothing is written outside out[0..outlen) or read outside in[0..inlen)).
const unsigned char* mhdec(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                           int outlen);

// Decoder of the reverse-order twin (mheencr): the first block is placed at the
// end of out and each block is written from its end towards its start.
const unsigned char* mhdeci(const unsigned char* in, uint32_t inlen, unsigned bsize, unsigned char* out,
                            int outlen);
