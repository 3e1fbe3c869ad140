#pragma once
// VexaANX portable block decoder and the table set-up shared by the decoders.
#include <cstdint>
#include <cstring>

#include "ans.h"

// Decoder tables of one coded block: (frequency, cumulative) pairs, pair n holding
// cumulative 2048, and the symbol of every slot.
struct ansdtab {
  uint16_t fc[257][2];
  unsigned char slot[2048 + 8];  // 8 bytes of slack for word-wide fills
};

// Reads the header of a coded block at in (just after its 0xff) and builds the tables;
// returns the first byte after the header, or nullptr when the header is damaged.
// A block of one repeated byte: fills the block and returns the position after
// its header; none for a coded block (first byte 0xff).
inline const unsigned char *ansdrun(const unsigned char *in, int blocklength, unsigned char *out) {
  if (in[0] == 0xff) return nullptr;
  if (in[0] == 0xfe) {
    std::memset(out, in[1], (size_t)blocklength);
    return in + 2;
  }
  std::memset(out, in[0], (size_t)blocklength);
  return in + 1;
}

const unsigned char *ansdtables(anxstate *st, const unsigned char *in, ansdtab *t);

// Portable kernel (kernel form of ans.h).
const unsigned char *ansdec(anxstate *st, const unsigned char *in, int blocklength, unsigned char *out);
