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

// Starts a block at *p (stream end at end): a block of one repeated byte is filled in,
// *p moved past it and 1 returned; a coded block returns 0 with *p just after its 0xff;
// -1 when the block's first bytes lie past end.
int ansdrun(const unsigned char **p, const unsigned char *end, int blocklength, unsigned char *out);

// Reads the header of a coded block at in (just after its 0xff) and builds the tables;
// returns the first byte after the header, or nullptr when the header is damaged or
// passes end.
const unsigned char *ansdtables(anxstate *st, const unsigned char *in, const unsigned char *end, ansdtab *t);

// Entries of a slot table: 2048 slots and the slack that the fills of ansdslots and
// ansdslotst may write past them.
enum { ANS_SLOTS = 2048 + 8 };

// Slot entry of the vector decoders, one load per symbol:
// symbol | (slot - cumulative) << 8 | frequency << 20.
// Reads the header like ansdtables and fills ent[0..2047] (ent holds ANS_SLOTS entries);
// nullptr when damaged.
const unsigned char *ansdslots(anxstate *st, const unsigned char *in, const unsigned char *end, uint32_t *ent);

// Slot entry of the scalar decoders, each field at its own bytes so that it comes in by a
// load of its own: with the state bound 2^l (15 for VexaANX, 31 for VexaANS), the state x
// refills after this slot exactly when x >> 11 < t, which is known before the multiply.
struct ansslot {
  uint32_t t;     // ceil((2^l - bias) / freq)
  uint16_t freq;
  uint16_t bias;  // slot - cumulative frequency
};
// Reads the header like ansdtables and fills ent[0..2047] and their symbols sym[0..2047]
// (each holding ANS_SLOTS entries) for the bound 2^l; nullptr when damaged.
const unsigned char *ansdslotst(anxstate *st, const unsigned char *in, const unsigned char *end, int l, ansslot *ent,
                                unsigned char *sym);

// Decodes n positions with the slot entries ent and the eight states x (position q with
// state q mod 8), checking every word against end: the end of a block after its groups.
// Returns the next stream byte, or nullptr when a word lies past end.
const unsigned char *ansdrest(uint32_t *x, const uint32_t *ent, const unsigned char *p, const unsigned char *end,
                              unsigned char *out, int n);

// Portable kernel (kernel form of ans.h).
const unsigned char *ansdec(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                            unsigned char *out);
