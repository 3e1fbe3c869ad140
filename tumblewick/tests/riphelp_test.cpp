// Formatters, key order and the helper library of the ripper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "riphelp.h"
#include "riplib.h"

namespace {

TEST(Formatters, PaddedAndGrouped)
{
    struct Case {
        uint64_t value;
        const char *padded;
        const char *grouped;
    };
    const Case cases[] = {
        {0, "00,000,000,000,000,000,000", "0"},
        {2, "00,000,000,000,000,000,002", "2"},
        {999, "00,000,000,000,000,000,999", "999"},
        {1000, "00,000,000,000,000,001,000", "1,000"},
        {999999999, "00,000,000,000,999,999,999", "999,999,999"},
        {1000000000, "00,000,000,001,000,000,000", "1,000,000,000"},
        {134217793, "00,000,000,000,134,217,793", "134,217,793"},
        {16777216, "00,000,000,000,016,777,216", "16,777,216"},
        {UINT64_MAX, "18,446,744,073,709,551,615", "18,446,744,073,709,551,615"},
    };
    for (const Case &c : cases) {
        char buf[fmt_buffer_size];
        memset(buf, 'x', sizeof buf);
        EXPECT_STREQ(format_grouped_padded(c.value, buf, 10), c.padded);
        memset(buf, 'x', sizeof buf);
        char *g = format_grouped(c.value, buf, 10);
        EXPECT_STREQ(g, c.grouped);
        EXPECT_EQ(g + strlen(g), buf + 26);  // the text ends at the 26th character
    }
}

TEST(Formatters, TailsThatCallersPrint)
{
    char buf[fmt_buffer_size];
    EXPECT_STREQ(padded_tail(format_grouped_padded(2, buf, 10), 11), "000,000,002");
    EXPECT_STREQ(padded_tail(format_grouped_padded(999999999, buf, 10), 11), "999,999,999");
    EXPECT_STREQ(padded_tail(format_grouped_padded(1000000000, buf, 10), 11), "000,000,000");
    EXPECT_STREQ(padded_tail(format_grouped_padded(100, buf, 10), 3), "100");
    EXPECT_STREQ(padded_tail(format_grouped_padded(7, buf, 10), 3), "007");
    EXPECT_STREQ(padded_tail(format_grouped_padded(1234567, buf, 10), 10), "01,234,567");
}

TEST(CompareKey, BytewiseUnsigned)
{
    struct Case {
        const char *key, *phrase;
        int expect;
    };
    const Case cases[] = {
        {"0A", "0A", 0}, {"0A", "09", 1}, {"09", "0A", -1}, {"FF00", "FF01", -1}, {"\xC0", "\x41", 1}, {"", "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compare_key(reinterpret_cast<const uint8_t *>(c.key), reinterpret_cast<const uint8_t *>(c.phrase)),
                  c.expect)
            << c.key << " vs " << c.phrase;
}

TEST(HelperLibrary, SortsOrderStrings)
{
    std::mt19937 rng(3);
    for (int n : {0, 1, 2, 19, 20, 31, 200, 3000}) {
        std::vector<std::string> words;
        for (int i = 0; i < n; i++) {
            std::string w;
            int len = static_cast<int>(rng() % 6);
            for (int j = 0; j < len; j++) w += static_cast<char>('a' + rng() % 3);
            if (rng() % 4 == 0) w += '\xE9';
            words.push_back(w);
        }
        std::vector<std::string> want = words;
        std::sort(want.begin(), want.end(), [](const std::string &a, const std::string &b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](char x, char y) { return uint8_t(x) < uint8_t(y); });
        });
        for (int method = 0; method < 2; method++) {
            std::vector<rstr> p;
            for (const std::string &w : words) p.push_back(reinterpret_cast<rstr>(w.c_str()));
            if (method == 0) sort_insertion(p.data(), n);
            else sort_multikey(p.data(), n);
            for (int i = 0; i < n; i++) EXPECT_EQ(reinterpret_cast<const char *>(p[i]), want[i]) << n << "/" << method;
        }
    }
}

TEST(HelperLibrary, RadixFormattersAndBitLength)
{
    char buf[80];
    EXPECT_STREQ(format_radix(255, buf, 16), "ff");
    EXPECT_STREQ(format_radix(0, buf, 2), "0");
    EXPECT_STREQ(format_radix(UINT64_MAX, buf, 36), "3w5e11264sgsf");
    EXPECT_STREQ(format_radix_signed(-35, buf, 36), "-z");
    EXPECT_STREQ(format_decimal_signed(INT64_MIN, buf), "-9223372036854775808");
    EXPECT_EQ(bit_length_minus_one(0), -1);
    EXPECT_EQ(bit_length_minus_one(1), 0);
    EXPECT_EQ(bit_length_minus_one(1ull << 63), 63);
}

TEST(HelperLibrary, SmallHashesStayInThirteenBits)
{
    const uint8_t s[] = "The quick brown fox jumps over the lazy dog";
    uint32_t len = sizeof s - 1;
    uint32_t values[] = {hash_xor(s), hash_xor_sum15(s), hash_xor_sum63(s), hash_xor_sum251(s), hash_poly8191(s),
                         hash_fnv1a_pairs31(s, 2), hash_fnv1a_pairs(s, 2), hash_fnv1a_qwords(s, 1),
                         hash_fnv1a_select(s, 1, 2), hash_fnv1a_select(s, 1, 3), hash_fnv16(s), hash_fnv1a_bytes(s),
                         hash_poly17(s, len), hash_poly26(s, len), hash_poly53(s, len), hash_poly31(s, len),
                         hash_fnv1a_tails31(s, len), hash_fnv1a_packed5(s, len), hash_fnv1a_words(s, len),
                         hash_fnv1a_rotl5(s, len)};
    for (uint32_t v : values) EXPECT_LT(v, 8192u);
    EXPECT_LT(hash_fnv1a_rotl5_24(s, len), 1u << 24);
    EXPECT_EQ(hash_fnv1a_rotl5_24(s, len) & 8191, hash_fnv1a_rotl5(s, len));
    // The 24-bit form is the phrase hash: the BB = 1 phrase "00".
    EXPECT_EQ(hash_fnv1a_rotl5_24(reinterpret_cast<const uint8_t *>("00"), 2), 0xD308C0u);
}

TEST(HelperLibrary, KeyCopiesCompareLikeKeys)
{
    const uint8_t a[] = "0A0B", b[] = "0A0C";
    EXPECT_EQ(compare_keys_copy(a, b), -1);
    EXPECT_EQ(compare_keys_copy(b, a), 1);
    EXPECT_EQ(compare_keys_copy(a, a), 0);
}

}  // namespace
