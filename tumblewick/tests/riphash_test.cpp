// The batch phrase hash over raw bytes against the plain hash of the hex text.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "riphash.h"
#include "riplib.h"

namespace {

typedef void (*slots_fn)(const uint8_t *raw, uint32_t n, uint32_t *slots);

template <uint32_t bb>
void slots_default(const uint8_t *raw, uint32_t n, uint32_t *slots)
{
    phrase_slots<bb>(raw, n, slots);
}

// The program builds the same loops for AVX2 as well; check that code too.
#if defined(__x86_64__)
template <uint32_t bb>
__attribute__((target("avx2"))) void slots_avx2(const uint8_t *raw, uint32_t n, uint32_t *slots)
{
    phrase_slots<bb>(raw, n, slots);
}
bool have_avx2() { return __builtin_cpu_supports("avx2"); }
#else
template <uint32_t bb>
void slots_avx2(const uint8_t *raw, uint32_t n, uint32_t *slots)
{
    phrase_slots<bb>(raw, n, slots);
}
bool have_avx2() { return false; }
#endif

// The plain hash of the Part: the 2*bb hex characters, 24-bit fold.
uint32_t text_slot(const uint8_t *raw, uint32_t bb)
{
    static const char d[] = "0123456789ABCDEF";
    std::string text;
    for (uint32_t b = 0; b < bb; b++) text += {d[raw[b] >> 4], d[raw[b] & 15]};
    return hash_fnv1a_rotl5_24(reinterpret_cast<const uint8_t *>(text.data()), 2 * bb);
}

struct Case {
    uint32_t bb;
    slots_fn plain, avx2;
};
const Case cases[] = {
    {1, slots_default<1>, slots_avx2<1>},    {2, slots_default<2>, slots_avx2<2>},
    {7, slots_default<7>, slots_avx2<7>},    {8, slots_default<8>, slots_avx2<8>},
    {9, slots_default<9>, slots_avx2<9>},    {29, slots_default<29>, slots_avx2<29>},
    {32, slots_default<32>, slots_avx2<32>}, {64, slots_default<64>, slots_avx2<64>},
};

// Runs every batch size that matters over the bytes and compares each slot.
void expect_text_slots(const Case &c, slots_fn fn, const std::vector<uint8_t> &bytes)
{
    const uint32_t sizes[] = {1, 2, 3, 7, 8, 9, 31, 100, phrase_batch - 1, phrase_batch};
    for (uint32_t n : sizes) {
        for (uint32_t start : {0u, 1u, 13u}) {
            if (start + n + c.bb - 1 > bytes.size()) continue;
            std::vector<uint32_t> slots(n, 0xFFFFFFFFu);
            fn(bytes.data() + start, n, slots.data());
            for (uint32_t i = 0; i < n; i++) {
                ASSERT_EQ(slots[i], text_slot(bytes.data() + start + i, c.bb))
                    << "bb " << c.bb << " batch " << n << " from " << start << " phrase " << i;
            }
        }
    }
}

TEST(BatchPhraseHash, MatchesTheTextHashOverRandomAndEdgeBytes)
{
    std::mt19937 rng(20261231);
    std::vector<uint8_t> random(phrase_batch + 64 + 16);
    for (uint8_t &b : random) b = static_cast<uint8_t>(rng());
    // Bytes whose hex digits straddle 9/A and the ends of the range.
    std::vector<uint8_t> edges(random.size());
    const uint8_t edge[] = {0x00, 0xFF, 0x0A, 0x09, 0x9A, 0xA9, 0x90, 0x0F, 0xF0};
    for (size_t i = 0; i < edges.size(); i++) edges[i] = edge[(i * 7 + i / 5) % sizeof edge];
    const bool avx2 = have_avx2();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "bb " << c.bb);
        for (const std::vector<uint8_t> *bytes : {&random, &edges}) {
            expect_text_slots(c, c.plain, *bytes);
            if (avx2) expect_text_slots(c, c.avx2, *bytes);
        }
    }
}

TEST(BatchPhraseHash, KnownSlots)
{
    // Slots of all-zero phrases, as the per-build golden values have them.
    struct Known {
        uint32_t bb;
        slots_fn fn;
        uint32_t zeros;
    };
    const Known known[] = {{1, slots_default<1>, 0xD308C0}, {8, slots_default<8>, 0xC49201},
                           {29, slots_default<29>, 0x64F7F7}, {64, slots_default<64>, 0xF5AC30}};
    const std::vector<uint8_t> zeros(64, 0);
    for (const Known &k : known) {
        uint32_t slot = 0;
        k.fn(zeros.data(), 1, &slot);
        EXPECT_EQ(slot, k.zeros) << "bb " << k.bb;
    }
}

TEST(BatchPhraseHash, SlotsInPassKeepOrderAndSkipOthers)
{
    // Dense and sparse passes, groups of 16 cut at the batch end.
    struct Sel {
        uint32_t n;
        uint32_t every;  // every `every`-th slot is in the pass
    };
    const Sel sels[] = {{0, 1}, {1, 1}, {15, 2}, {16, 16}, {17, 5}, {100, 1}, {100, 1000}, {2048, 37}, {2047, 128}};
    const uint32_t shift = 17, pass = 93;
    std::mt19937 rng(7);
    for (const Sel &c : sels) {
        std::vector<uint32_t> slots(c.n), expect;
        for (uint32_t i = 0; i < c.n; i++) {
            uint32_t other = (pass + 1 + rng() % 127) % 128;
            uint32_t p = i % c.every == c.every - 1 ? pass : other;
            slots[i] = p << shift | (rng() & ((1u << shift) - 1));
            if (p == pass) expect.push_back(i);
        }
        std::vector<uint32_t> kept(c.n + 1, 0xFFFFFFFFu);
        uint32_t count = slots_in_pass(slots.data(), c.n, shift, pass, kept.data());
        kept.resize(count);
        EXPECT_EQ(kept, expect) << "n " << c.n << " every " << c.every;
    }
}

}  // namespace
