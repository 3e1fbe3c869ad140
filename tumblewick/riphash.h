// The phrase hash taken straight from the raw bytes, many phrases at a time.
// A phrase of bb bytes is hashed as its 2*bb hex characters read as
// little-endian 32-bit words; here each such word is made from the hex digits
// of two raw bytes, so the hex text is never built.
#pragma once
#include <cstdint>

constexpr uint32_t phrase_hash_basis = 2166136261u;
constexpr uint32_t phrase_hash_prime = 709607;

// Phrases hashed per call: the work arrays stay in the first-level cache.
constexpr uint32_t phrase_batch = 2048;

// Hex digit of a value 0 .. 15, uppercase.
inline uint32_t hex_digit(uint32_t x) { return x + (x > 9 ? 'A' - 10 : '0'); }

// Slots (0 .. 2^24-1) of the n <= phrase_batch phrases of bb bytes that start
// at raw[0], raw[1], ...; raw holds n + bb - 1 bytes.
//
// The text hash runs h = (h ^ v) * prime over 8-character units, v being
// rotl5 of the first word xor the second, then over a 4-character and a
// 2-character tail. A unit of the phrase at i is 4 raw bytes from i + 4m, so
// the unit values are computed once per position and shared by the bb / 4
// phrases that contain them; the phrases of a batch are then hashed side by
// side, one vector lane each.
// Always inlined, so that a caller built for a wider instruction set gets
// these loops in its own vector code.
template <uint32_t bb>
__attribute__((always_inline)) inline void phrase_slots(const uint8_t *raw, uint32_t n, uint32_t *slots)
{
    static_assert(bb >= 1, "a phrase has at least one byte");
    constexpr uint32_t units = bb / 4;
    uint32_t pair[phrase_batch + bb];  // hex pair of every byte, as 16-bit values
    uint32_t unit[phrase_batch + bb];  // unit value of the 4 bytes from each position

    const uint32_t bytes = n + bb - 1;
    for (uint32_t j = 0; j < bytes; j++) pair[j] = hex_digit(raw[j] >> 4) | hex_digit(raw[j] & 15) << 8;
    if (units > 0) {
        const uint32_t starts = n + 4 * (units - 1);
        for (uint32_t j = 0; j < starts; j++) {
            uint32_t w0 = pair[j] | pair[j + 1] << 16;
            uint32_t w1 = pair[j + 2] | pair[j + 3] << 16;
            unit[j] = (w0 << 5 | w0 >> 27) ^ w1;
        }
    }
    constexpr uint32_t tail = 4 * units;  // first byte after the units
    for (uint32_t i = 0; i < n; i++) {
        uint32_t h = phrase_hash_basis;
#pragma GCC unroll 16
        for (uint32_t m = 0; m < units; m++) h = (h ^ unit[i + 4 * m]) * phrase_hash_prime;
        if (bb & 2) h = (h ^ (pair[i + tail] | pair[i + tail + 1] << 16)) * phrase_hash_prime;
        if (bb & 1) h = (h ^ pair[i + tail + (bb & 2)]) * phrase_hash_prime;
        slots[i] = (h ^ h >> 16) & 0xFFFFFF;
    }
}

// Indices, in order, of the slots s among slots[0 .. n) with s >> shift equal
// to pass; returns how many (kept needs room for n). Groups of 16 without one
// are passed over in a few vector instructions, since a pass keeps only a
// small share of the slots.
__attribute__((always_inline)) inline uint32_t slots_in_pass(const uint32_t *slots, uint32_t n, uint32_t shift,
                                                             uint32_t pass, uint32_t *kept)
{
    uint32_t count = 0;
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        uint32_t nearest = ~0u;  // 0 when the group holds a slot of the pass
        for (uint32_t k = 0; k < 16; k++) {
            uint32_t d = (slots[i + k] >> shift) ^ pass;
            nearest = d < nearest ? d : nearest;
        }
        if (nearest != 0) continue;
        for (uint32_t k = 0; k < 16; k++) {
            kept[count] = i + k;
            count += slots[i + k] >> shift == pass;
        }
    }
    for (; i < n; i++) {
        kept[count] = i;
        count += slots[i] >> shift == pass;
    }
    return count;
}
