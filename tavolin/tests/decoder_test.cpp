/*
 * Checks Decompress against hand-written streams, against tokens built from the format's bit
 * layout, and against a plain decoder on random input. Tests build a stream, hand it to decode
 * with a capacity, and compare the return value and the bytes; a negative return is an error code.
 * Literal runs from runs_of supply the output that a following match token copies from.
 */
#include <gtest/gtest.h>

#include "Tavolin_Pellux.h"
#include "fixtures.h"

namespace {

// Decodes into a buffer of exactly cap bytes and an input of exactly its
// length, so any read or write past them fails under the sanitizers.
int64_t decode(const Bytes &stream, size_t cap, Bytes *out) {
  Bytes in(stream);
  // The 0xEE fill makes bytes that were counted but not written show up as a mismatch. On an error
  // the buffer keeps all cap bytes.
  out->assign(cap, 0xEE);
  int64_t r = Decompress(out->data(), in.empty() ? nullptr : in.data(), in.size(), cap);
  if (r >= 0) out->resize((size_t)r);
  return r;
}

// A plain byte-at-a-time decoder with the same checks.
int64_t reference_decode(const Bytes &in, size_t cap, Bytes *out) {
  out->clear();
  size_t ip = 0;
  while (ip < in.size()) {
    uint32_t c = in[ip] & 15;
    if (c == 0) {
      size_t N = in[ip] >> 4;
      // Damage is tested before capacity, here and for matches, so a token that fails both tests
      // yields TAVOLIN_DAMAGED. N may be 0: the byte 00 passes and adds nothing.
      if (ip + 1 + N > in.size()) return TAVOLIN_DAMAGED;
      if (out->size() + N > cap) return TAVOLIN_TOO_LARGE;
      out->insert(out->end(), in.begin() + ip + 1, in.begin() + ip + 1 + N);
      ip += 1 + N;
      continue;
    }
    // The low two bits of the code give the token size less one, except that codes 4, 8 and 12
    // mean 2, 3 and 4 bytes with a fixed length of 24. Code 6 gives t = 3 and len = 9.
    uint32_t t = (c & 3) ? (c & 3) + 1 : c / 4 + 1;
    uint32_t len = (c & 3) ? c + 3 : 24;
    if (ip + t > in.size()) return TAVOLIN_DAMAGED;
    uint32_t v = 0;
    for (uint32_t k = 0; k < t; k++) v |= (uint32_t)in[ip + k] << (8 * k);
    uint32_t d = v >> 4;
    if (d == 0 || d > out->size()) return TAVOLIN_DAMAGED;
    if (out->size() + len > cap) return TAVOLIN_TOO_LARGE;
    // One byte at a time, because a match may overlap its own output: after an a, d = 1 and len =
    // 4 read the byte just pushed each time and give aaaaa.
    for (uint32_t k = 0; k < len; k++) out->push_back((*out)[out->size() - d]);
    ip += t;
  }
  return (int64_t)out->size();
}

Bytes concat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Literal runs holding the given bytes, 15 per run.
Bytes runs_of(const Bytes &lit) {
  Bytes s;
  // A run's count sits in the high nibble, so 15 is the most it can hold; 16 bytes become F0 with
  // 15 bytes, then 10 with one.
  for (size_t i = 0; i < lit.size(); i += 15) {
    size_t k = std::min<size_t>(15, lit.size() - i);
    s.push_back((uint8_t)(k << 4));
    s.insert(s.end(), lit.begin() + i, lit.begin() + i + k);
  }
  return s;
}

TEST(TavolinDecoder, GoldenStreams) {
  struct Case {
    const char *name;
    const char *stream;
    const char *expect;
  } cases[] = {
      {"empty", "", ""},
      {"three literals", "30 616263", "abc"},
      {"fifteen literals", "F0 616263646566676869 6A6B6C6D6E6F", "abcdefghijklmno"},
      {"sixteen literals", "F0 616263646566676869 6A6B6C6D6E6F 10 70", "abcdefghijklmnop"},
      {"zero byte between tokens", "00 20 6162 00 00 10 63 00", "abc"},
      {"2-byte match of 4", "40 61626364 41 00", "abcdabcd"},
      {"3-byte match of 5", "50 6162636465 52 00 00", "abcdeabcde"},
      {"4-byte match of 6", "60 616263646566 63 00 00 00", "abcdefabcdef"},
      {"overlap at distance 1", "10 61 11 00", "aaaaa"},
      {"overlap at distance 2", "20 6162 21 00", "ababab"},
      {"overlap at distance 3 of 24", "30 616263 34 00", "abcabcabcabcabcabcabcabcabc"},
      {"24 at distance 12 repeats twice", "C0 616263646566676869 6A6B6C C4 00",
       "abcdefghijklabcdefghijklabcdefghijkl"},
  };
  for (const Case &c : cases) {
    Bytes out;
    Bytes expect = from_text(c.expect);
    ASSERT_EQ(decode(from_hex(c.stream), expect.size() + 64, &out), (int64_t)expect.size()) << c.name;
    EXPECT_EQ(out, expect) << c.name;
    // The exact capacity is enough.
    ASSERT_EQ(decode(from_hex(c.stream), expect.size(), &out), (int64_t)expect.size()) << c.name;
    EXPECT_EQ(out, expect) << c.name;
  }
}

TEST(TavolinDecoder, EveryMatchCode) {
  // 15 literals, then a match of each code at distance 15.
  Bytes lit = from_text("ABCDEFGHIJKLMNO");
  // At distance 15, codes 13 to 15 (16 to 18 bytes) and the 24-byte codes read bytes that the same
  // match has written; the shorter ones do not.
  for (uint32_t c = 1; c <= 15; c++) {
    uint32_t t = (c & 3) ? (c & 3) + 1 : c / 4 + 1;
    uint32_t len = (c & 3) ? c + 3 : 24;
    uint32_t v = (15u << 4) | c;
    Bytes tok;
    for (uint32_t k = 0; k < t; k++) tok.push_back((uint8_t)(v >> (8 * k)));
    Bytes expect = lit;
    for (uint32_t k = 0; k < len; k++) expect.push_back(expect[expect.size() - 15]);
    Bytes out;
    ASSERT_EQ(decode(concat(runs_of(lit), tok), expect.size(), &out), (int64_t)expect.size()) << c;
    EXPECT_EQ(out, expect) << c;
  }
}

// Two-byte tokens leave 12 bits for the distance, so 0xFFF4 >> 4 = 4,095 is their limit. After
// exactly 4,095 literals the match starts at the very first byte.
TEST(TavolinDecoder, FarthestShortToken) {
  // F4 FF: code 4, distance 4,095, copies 24 bytes; F1 FF copies 4.
  Bytes lit = random_bytes(4095, 256, 7);
  struct Case {
    const char *token;
    size_t len;
  } cases[] = {{"F4 FF", 24}, {"F1 FF", 4}};
  for (const Case &c : cases) {
    Bytes expect = lit;
    expect.insert(expect.end(), lit.begin(), lit.begin() + c.len);
    Bytes out;
    ASSERT_EQ(decode(concat(runs_of(lit), from_hex(c.token)), expect.size(), &out), (int64_t)expect.size());
    EXPECT_EQ(out, expect) << c.token;
  }
}

// The match cases miss the capacity by one byte: 4 + 4 = 8 against 7, and 3 + 24 = 27 against 26.
// FF FF FF FF is code 15 with distance 268,435,455, far beyond 4 bytes of output.
TEST(TavolinDecoder, DamagedStreams) {
  struct Case {
    const char *name;
    const char *stream;
    size_t cap;
    int64_t expect;
  } cases[] = {
      {"run without its literals", "10", 64, TAVOLIN_DAMAGED},
      {"run cut short", "F0 6162636465666768696A6B6C6D6E", 64, TAVOLIN_DAMAGED},
      {"2-byte token cut", "40 61626364 41", 64, TAVOLIN_DAMAGED},
      {"3-byte token cut", "50 6162636465 52 00", 64, TAVOLIN_DAMAGED},
      {"4-byte token cut", "60 616263646566 63 00 00", 64, TAVOLIN_DAMAGED},
      {"distance 0", "10 61 01 00", 64, TAVOLIN_DAMAGED},
      {"match before any output", "41 00", 64, TAVOLIN_DAMAGED},
      {"distance beyond the output", "10 61 21 00", 64, TAVOLIN_DAMAGED},
      {"farthest long token", "40 61626364 FF FF FF FF", 64, TAVOLIN_DAMAGED},
      {"literals past capacity", "30 616263", 2, TAVOLIN_TOO_LARGE},
      {"match past capacity", "40 61626364 41 00", 7, TAVOLIN_TOO_LARGE},
      {"24 past capacity", "30 616263 34 00", 26, TAVOLIN_TOO_LARGE},
      {"nothing fits", "10 61", 0, TAVOLIN_TOO_LARGE},
  };
  for (const Case &c : cases) {
    Bytes out;
    EXPECT_EQ(decode(from_hex(c.stream), c.cap, &out), c.expect) << c.name;
  }
}

TEST(TavolinDecoder, ArbitraryStreamsMatchPlainDecoder) {
  // Random token soups, and cut or flipped copies of a real stream: the
  // decoder agrees with the plain one and keeps inside its buffers.
  Bytes text = text_bytes(3000, 5);
  Bytes packed(CompressBound(text.size()));
  packed.resize(Compress(packed.data(), text.data(), (uint32_t)text.size(), nullptr, nullptr));
  Rng r(99);
  for (int round = 0; round < 3000; round++) {
    Bytes s;
    if (round % 3 == 0) {
      s = random_bytes(r.below(64), 256, round);
    } else if (round % 3 == 1) {
      s.assign(packed.begin(), packed.begin() + r.below((uint32_t)packed.size() + 1));
    } else {
      s = packed;
      for (int k = 0; k < 3; k++) s[r.below((uint32_t)s.size())] ^= (uint8_t)(1u << r.below(8));
    }
    size_t cap = r.below(2) ? r.below(4000) : text.size();
    Bytes got, want;
    int64_t g = decode(s, cap, &got), w = reference_decode(s, cap, &want);
    ASSERT_EQ(g, w) << round;
    // After an error decode leaves cap bytes and the plain decoder a partial output, so the bytes
    // are compared on success only.
    if (g >= 0) ASSERT_EQ(got, want) << round;
  }
}

}  // namespace
