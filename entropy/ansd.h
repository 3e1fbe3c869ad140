#pragma once
// VexaANX portable block decoder and the table set-up shared by the decoders.
#include <cstdint>

#include "ans.h"

// Decoder tables of one coded block: (frequency, cumulative) pairs, pair n holding
// cumulative 2048, and the symbol of every slot.
struct ansdtab {
  uint16_t fc[257][2];
  unsigned char slot[2048 + 8];  // 8 bytes of slack for word-wide fills
};

// Reads the header of a coded block at in (just after its 0xff) and builds the tables;
// returns the first byte after the header, or nullptr when the header is damaged.
const unsigned char *ansdtables(anxstate *st, const unsigned char *in, ansdtab *t);

// Portable kernel (kernel form of ans.h).
const unsigned char *ansdec(anxstate *st, const unsigned char *in, int blocklength, unsigned char *out);
