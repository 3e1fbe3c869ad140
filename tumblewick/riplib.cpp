/*
 * Sorts arrays of string pointers, writes numbers in a chosen radix, hashes byte strings to small
 * table slots and compares keys. The multikey quicksort splits on one byte at a time and passes
 * groups under 20 to the insertion sort, along with the depth already matched. Most hashes are
 * thin wrappers that give a shared static loop its multiplier or modulus. No state is kept between
 * calls; callers own the buffers and must supply enough bytes for the counts they pass.
 */
#include "riplib.h"

#include <cstring>
#include <utility>

#include "riphelp.h"
#include "ripio.h"

// Both strings must agree on their first depth bytes and have no NUL there. "ab" sorts before
// "abc" because its NUL is the smaller byte.
static int cmp_from(rstr a, rstr b, int depth)
{
    const uint8_t *p = a + depth, *q = b + depth;
    while (*p != 0 && *p == *q) p++, q++;
    return (*p > *q) - (*p < *q);
}

void sort_insertion(rstr *a, int n) { sort_insertion_depth(a, n, 0); }

void sort_insertion_depth(rstr *a, int n, int depth)
{
    for (int i = 1; i < n; i++) {
        rstr v = a[i];
        int j = i;
        // Only a strictly greater string moves, so equal strings keep their order.
        for (; j > 0 && cmp_from(a[j - 1], v, depth) > 0; j--) a[j] = a[j - 1];
        a[j] = v;
    }
}

// Looks at one byte of each string but returns the string, so calls can be nested. Bytes 5, 9, 7
// give c.
rstr median3_at_depth(rstr a, rstr b, rstr c, int depth)
{
    uint8_t x = a[depth], y = b[depth], z = c[depth];
    if (x == y) return a;
    if (z == x || z == y) return c;
    if (x < y) return y < z ? b : (x < z ? c : a);
    return y > z ? b : (x < z ? a : c);
}

void swap_pointer_pairs(rstr *a, rstr *b, int n)
{
    int i = 0;
    for (; i + 1 < n; i += 2) {
        rstr t0 = a[i], t1 = a[i + 1];
        a[i] = b[i];
        a[i + 1] = b[i + 1];
        b[i] = t0;
        b[i + 1] = t1;
    }
    if (i < n) {
        rstr t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

void sort_multikey(rstr *a, int n) { sort_multikey_depth(a, n, 0); }

// The strings must share their first depth bytes, none of them NUL. Smaller and larger groups
// recurse at the same depth; the equal group stays in the loop, one byte deeper.
void sort_multikey_depth(rstr *a, int n, int depth)
{
    while (n >= 20) {
        rstr pv;
        if (n > 30) {
            int s = n / 8;
            pv = median3_at_depth(median3_at_depth(a[0], a[s], a[2 * s], depth),
                                  median3_at_depth(a[n / 2 - s], a[n / 2], a[n / 2 + s], depth),
                                  median3_at_depth(a[n - 1 - 2 * s], a[n - 1 - s], a[n - 1], depth), depth);
        } else {
            pv = median3_at_depth(a[0], a[n / 2], a[n - 1], depth);
        }
        int v = pv[depth];
        // Bentley-McIlroy partition: equal elements gathered at both ends.
        int lo = 0, lt = 0, hi = n - 1, gt = n - 1;
        // [0, lt) and (gt, n - 1] hold bytes equal to v, [lt, lo) smaller ones, (hi, gt] larger
        // ones, and [lo, hi] is still unread. If both scans stop early, a[lo] is larger and a[hi]
        // smaller, so one swap settles both.
        for (;;) {
            while (lo <= hi && a[lo][depth] <= v) {
                if (a[lo][depth] == v) std::swap(a[lt++], a[lo]);
                lo++;
            }
            while (lo <= hi && a[hi][depth] >= v) {
                if (a[hi][depth] == v) std::swap(a[hi], a[gt--]);
                hi--;
            }
            if (lo > hi) break;
            std::swap(a[lo++], a[hi--]);
        }
        // Swapping the shorter run is enough to bring the equal strings to the middle, and keeps
        // the two ranges apart. With lt = 2 and lo = 7, two pointers move: a[0..4] is then
        // smaller, a[5..6] equal.
        int left = lt < lo - lt ? lt : lo - lt;
        swap_pointer_pairs(a, a + lo - left, left);
        int right = n - 1 - gt < gt - hi ? n - 1 - gt : gt - hi;
        swap_pointer_pairs(a + lo, a + n - right, right);
        int nless = lo - lt, nmore = gt - hi;
        sort_multikey_depth(a, nless, depth);
        sort_multikey_depth(a + n - nmore, nmore, depth);
        // Strings equal on a NUL are identical, and a deeper look would read past their ends.
        if (v == 0) return;
        a += nless;
        n = n - nless - nmore;
        depth++;
    }
    sort_insertion_depth(a, n, depth);
}

// Radix 2 can need 65 bytes in buf, NUL included; a radix outside 2 to 36 falls back to 10.
char *format_radix(uint64_t value, char *buf, int radix)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (radix < 2 || radix > 36) radix = 10;
    char tmp[65];
    int n = 0;
    // Digits come out lowest first and are reversed below. The body runs once even for 0, which
    // gives "0".
    do {
        tmp[n++] = digits[value % static_cast<uint64_t>(radix)];
        value /= static_cast<uint64_t>(radix);
    } while (value != 0);
    for (int i = 0; i < n; i++) buf[i] = tmp[n - 1 - i];
    buf[n] = 0;
    return buf;
}

char *format_radix_signed(int64_t value, char *buf, int radix)
{
    if (value >= 0) return format_radix(static_cast<uint64_t>(value), buf, radix);
    buf[0] = '-';
    // Negating as unsigned also works for the smallest int64_t, whose magnitude no int64_t can
    // hold.
    format_radix(0 - static_cast<uint64_t>(value), buf + 1, radix);
    return buf;
}

char *format_decimal_signed(int64_t value, char *buf) { return format_radix_signed(value, buf, 10); }

uint32_t hash_xor(const uint8_t *s)
{
    uint32_t x = 0;
    while (*s) x ^= *s++;
    return x;
}

static uint32_t weighted_sum(const uint8_t *s, uint32_t first)
{
    uint32_t sum = 0;
    for (uint32_t i = first; *s; i++) sum += i * *s++;
    return sum;
}

// For "ab" the xor is 3 and the sum 98, so the slot is 3 * 16 + 8 = 56.
uint32_t hash_xor_sum15(const uint8_t *s) { return (hash_xor(s) * 16 + weighted_sum(s, 0) % 15) & 8191; }
uint32_t hash_xor_sum63(const uint8_t *s) { return (hash_xor(s) * 64 + weighted_sum(s, 1) % 63) & 8191; }
// The mask leaves just the low 5 bits of the xor above the 8-bit remainder.
uint32_t hash_xor_sum251(const uint8_t *s) { return (hash_xor(s) * 256 + weighted_sum(s, 1) % 251) & 8191; }

// Results end at 8190, and h * 128 plus a byte stays far below 32 bits.
uint32_t hash_poly8191(const uint8_t *s)
{
    uint32_t h = 0;
    while (*s) h = (h * 128 + *s++) % 8191;
    return h;
}

static uint32_t fold13(uint32_t h) { return (h ^ h >> 16) & 8191; }

// The first 8 * pairs bytes are read without looking for a NUL, so the text must be at least that
// long.
static uint32_t pairs32(const uint8_t *s, uint32_t pairs, uint32_t mul)
{
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < pairs; i++, s += 8) h = ((h ^ load32le(s)) * mul ^ load32le(s + 4)) * mul;
    while (*s) h = (h ^ *s++) * mul;
    return fold13(h);
}

uint32_t hash_fnv1a_pairs31(const uint8_t *s, uint32_t pairs) { return pairs32(s, pairs, 31); }
uint32_t hash_fnv1a_pairs(const uint8_t *s, uint32_t pairs) { return pairs32(s, pairs, 602173697); }

uint32_t hash_fnv1a_qwords(const uint8_t *s, uint32_t pairs)
{
    uint32_t h = 2166136261u;
    const uint32_t mul = 602173697;
    for (uint32_t i = 0; i < pairs; i++, s += 16) {
        // Each 64-bit word is folded to 32 bits, so a pair takes 16 bytes here.
        uint64_t a = load64le(s), b = load64le(s + 8);
        h = ((h ^ static_cast<uint32_t>(a ^ a >> 32)) * mul ^ static_cast<uint32_t>(b ^ b >> 32)) * mul;
    }
    while (*s) h = (h ^ *s++) * mul;
    return fold13(h);
}

// The type also sets the stride: a pair is 16 bytes for type 3, otherwise 8.
uint32_t hash_fnv1a_select(const uint8_t *s, uint32_t pairs, int type)
{
    if (type != 3) return hash_fnv1a_pairs(s, pairs);
    uint64_t h = 0xCBF29CE484222325ull;
    const uint64_t prime = 0x100000001B3ull;
    for (uint32_t i = 0; i < pairs; i++, s += 16) h = ((h ^ load64le(s)) * prime ^ load64le(s + 8)) * prime;
    while (*s) h = (h ^ *s++) * prime;
    // The top 13 bits are xored with the low 13, so the result needs no further mask.
    return static_cast<uint32_t>((h >> 51) ^ (h & 8191));
}

uint32_t hash_fnv16(const uint8_t *s)
{
    uint16_t h = 40389;
    while (*s) h = static_cast<uint16_t>((h ^ *s++) * 28929u);
    return h & 8191;
}

uint32_t hash_fnv1a_bytes(const uint8_t *s)
{
    uint32_t h = 2166136261u;
    while (*s) h = (h ^ *s++) * 602173697u;
    return (h ^ h >> 13) & 8191;
}

// Base-b polynomial over the bytes, four at a time while they last.
static uint32_t poly(const uint8_t *s, uint32_t len, uint32_t b)
{
    uint32_t h = 0, b2 = b * b, b4 = b2 * b2;
    uint32_t i = 0;
    // Unrolled Horner steps: modulo 2^32 the result equals h = h * b + byte taken singly.
    for (; i + 4 <= len; i += 4) h = h * b4 + ((s[i] * b + s[i + 1]) * b + s[i + 2]) * b + s[i + 3];
    for (; i + 2 <= len; i += 2) h = h * b2 + s[i] * b + s[i + 1];
    if (i < len) h = h * b + s[i];
    return fold13(h);
}

uint32_t hash_poly17(const uint8_t *s, uint32_t len) { return poly(s, len, 17); }
uint32_t hash_poly26(const uint8_t *s, uint32_t len) { return poly(s, len, 26); }
uint32_t hash_poly53(const uint8_t *s, uint32_t len) { return poly(s, len, 53); }
uint32_t hash_poly31(const uint8_t *s, uint32_t len) { return poly(s, len, 31); }

static uint32_t words_with_tails(const uint8_t *s, uint32_t len, uint32_t mul)
{
    uint32_t h = 2166136261u;
    for (; len >= 8; len -= 8, s += 8) h = ((h ^ load32le(s)) * mul ^ load32le(s + 4)) * mul;
    if (len & 4) h = (h ^ load32le(s)) * mul, s += 4;
    if (len & 2) h = (h ^ load16le(s)) * mul, s += 2;
    // The last odd byte is sign-extended: 0x80 enters as 0xFFFFFF80.
    if (len & 1) h = (h ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*s)))) * mul;
    return fold13(h);
}

uint32_t hash_fnv1a_tails31(const uint8_t *s, uint32_t len) { return words_with_tails(s, len, 31); }
uint32_t hash_fnv1a_words(const uint8_t *s, uint32_t len) { return words_with_tails(s, len, 709607); }

uint32_t hash_fnv1a_packed5(const uint8_t *s, uint32_t len)
{
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < len; i += 6) {
        uint32_t w = 0;
        // Six bytes fill 30 bits. Keeping 5 bits of each makes 'A' and 'a' both 1, so letter case
        // is lost.
        for (uint32_t j = i; j < i + 6 && j < len; j++) w = w << 5 | (s[j] & 31);
        h = (h ^ w) * 31;
    }
    return fold13(h);
}

// Must stay in step with phrase_hash: for key_text_len bytes the 24-bit wrapper gives the same
// slot. A k of 30 is read as 16 + 8 + 4 + 2 bytes.
static uint32_t rotl5_hash(const uint8_t *p, uint32_t k)
{
    const uint32_t prime = 709607;
    uint32_t h = 2166136261u;
    auto r5 = [](uint32_t x) { return x << 5 | x >> 27; };
    if (k >= 8) {
        uint32_t units = k / 8;
        for (uint32_t i = units / 2; i > 0; i--, p += 16)
            h = ((h ^ (r5(load32le(p)) ^ load32le(p + 4))) * prime ^ (r5(load32le(p + 8)) ^ load32le(p + 12))) * prime;
        if (units & 1) h = (h ^ (r5(load32le(p)) ^ load32le(p + 4))) * prime, p += 8;
    }
    if (k & 4) h = (h ^ load32le(p)) * prime, p += 4;
    if (k & 2) h = (h ^ load16le(p)) * prime, p += 2;
    if (k & 1) h = (h ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)))) * prime;
    return h ^ h >> 16;
}

uint32_t hash_fnv1a_rotl5(const uint8_t *s, uint32_t len) { return rotl5_hash(s, len) & 8191; }
uint32_t hash_fnv1a_rotl5_24(const uint8_t *s, uint32_t len) { return rotl5_hash(s, len) & 0xFFFFFF; }

// 8 gives 3, 1 gives 0, and 0 gives -1.
int bit_length_minus_one(uint64_t x)
{
    int n = -1;
    while (x != 0) x >>= 1, n++;
    return n;
}

// Keys that differ only after byte 63 compare as equal.
int compare_keys_copy(const uint8_t *k1, const uint8_t *k2)
{
    uint8_t a[64], b[64];
    size_t la = strnlen(reinterpret_cast<const char *>(k1), 63);
    size_t lb = strnlen(reinterpret_cast<const char *>(k2), 63);
    memcpy(a, k1, la);
    a[la] = 0;
    memcpy(b, k2, lb);
    b[lb] = 0;
    return compare_key(a, b);
}

int compare_swap_keys(FILE *swap, uint64_t pos1, uint64_t pos2)
{
    // At most 63 bytes are read into 64 zeroed ones, so a NUL always ends the text, even after a
    // short read near the end of the file.
    uint8_t a[64] = {0}, b[64] = {0};
    if (fseeko(swap, static_cast<off_t>(pos1), SEEK_SET) != 0) return -2;
    size_t na = fread(a, 1, 63, swap);
    if (fseeko(swap, static_cast<off_t>(pos2), SEEK_SET) != 0) return -2;
    size_t nb = fread(b, 1, 63, swap);
    if (na == 0 || nb == 0) return -2;
    return compare_key(a, b);
}
