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

// A block of one repeated byte: fills the block and returns the position after its
// header; nullptr for a coded block (first byte 0xff).
const unsigned char *ansdrun(const unsigned char *in, int blocklength, unsigned char *out);

// Reads the header of a coded block at in (just after its 0xff) and builds the tables;
// returns the first byte after the header, or nullptr when the header is damaged.
const unsigned char *ansdtables(anxstate *st, const unsigned char *in, ansdtab *t);

// Slot entry of the vector decoders, one load per symbol:
// symbol | (slot - cumulative) << 8 | frequency << 20.
// Reads the header like ansdtables and fills ent[0..2047]; nullptr when damaged.
const unsigned char *ansdslots(anxstate *st, const unsigned char *in, uint32_t *ent);

// Portable kernel (kernel form of ans.h).
const unsigned char *ansdec(anxstate *st, const unsigned char *in, int blocklength, unsigned char *out);
