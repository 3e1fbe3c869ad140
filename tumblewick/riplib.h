// The ripper's helper library: sorts, formatters, small hashes and key helpers
// kept with the program although no code path uses them. Strings are
// NUL-terminated byte strings compared as unsigned bytes; hashes give 13 bits
// (0 to 8191) unless stated.
#pragma once
#include <cstdint>
#include <cstdio>

typedef const uint8_t *rstr;

void sort_insertion(rstr *a, int n);
void sort_multikey(rstr *a, int n);
void sort_multikey_depth(rstr *a, int n, int depth);
void sort_insertion_depth(rstr *a, int n, int depth);
rstr median3_at_depth(rstr a, rstr b, rstr c, int depth);
void swap_pointer_pairs(rstr *a, rstr *b, int n);

char *format_radix_signed(int64_t value, char *buf, int radix);
char *format_decimal_signed(int64_t value, char *buf);
char *format_radix(uint64_t value, char *buf, int radix);

uint32_t hash_xor(const uint8_t *s);
uint32_t hash_xor_sum15(const uint8_t *s);
uint32_t hash_xor_sum63(const uint8_t *s);
uint32_t hash_xor_sum251(const uint8_t *s);
uint32_t hash_poly8191(const uint8_t *s);
// Over `pairs` pairs of 32-bit (or 64-bit) words, then the bytes up to NUL.
uint32_t hash_fnv1a_pairs31(const uint8_t *s, uint32_t pairs);
uint32_t hash_fnv1a_pairs(const uint8_t *s, uint32_t pairs);
uint32_t hash_fnv1a_qwords(const uint8_t *s, uint32_t pairs);
uint32_t hash_fnv1a_select(const uint8_t *s, uint32_t pairs, int type);
uint32_t hash_fnv16(const uint8_t *s);
uint32_t hash_fnv1a_bytes(const uint8_t *s);
uint32_t hash_poly17(const uint8_t *s, uint32_t len);
uint32_t hash_poly26(const uint8_t *s, uint32_t len);
uint32_t hash_poly53(const uint8_t *s, uint32_t len);
uint32_t hash_poly31(const uint8_t *s, uint32_t len);
uint32_t hash_fnv1a_tails31(const uint8_t *s, uint32_t len);
uint32_t hash_fnv1a_packed5(const uint8_t *s, uint32_t len);
uint32_t hash_fnv1a_words(const uint8_t *s, uint32_t len);
// The phrase hash over len bytes, folded to 13 or to 24 bits.
uint32_t hash_fnv1a_rotl5(const uint8_t *s, uint32_t len);
uint32_t hash_fnv1a_rotl5_24(const uint8_t *s, uint32_t len);

int bit_length_minus_one(uint64_t x);
// Key texts of at most 63 bytes, read from the swap file or copied, compared
// like compare_key; -2 when the swap file cannot be read.
int compare_swap_keys(FILE *swap, uint64_t pos1, uint64_t pos2);
int compare_keys_copy(const uint8_t *k1, const uint8_t *k2);
