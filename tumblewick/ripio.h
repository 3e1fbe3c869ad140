// Little-endian loads and stores on unaligned bytes.
#pragma once
#include <cstdint>
#include <cstring>

// Bytes 0x34, 0x12 give 0x1234.
inline uint16_t load16le(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t load32le(const uint8_t *p)
{
    // Widening comes before the shift: a byte of 128 or more, promoted to int and shifted by 24,
    // would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t load64le(const uint8_t *p)
{
    // The upper half is widened first, since a 32-bit value can't be shifted by 32.
    return static_cast<uint64_t>(load32le(p)) | static_cast<uint64_t>(load32le(p + 4)) << 32;
}
inline void store32le(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void store64le(uint8_t *p, uint64_t v)
{
    store32le(p, static_cast<uint32_t>(v));
    store32le(p + 4, static_cast<uint32_t>(v >> 32));
}
