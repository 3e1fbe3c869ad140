/*
 * Makes the byte strings the tests encode from nothing but a size and a seed or value, so a
 * failing input comes back on the next run and stream hashes can be pinned. The seeded generators
 * step their own copy of the seed through one shared number sequence. Changing that sequence, or
 * how a generator draws from it, invalidates the pinned digests.
 */
#pragma once
// Generated inputs shared by the VexaHF and range-coder tests.
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using bytes = std::vector<unsigned char>;

inline uint32_t next(uint64_t* s) {
  *s = *s * 6364136223846793005ull + 1442695040888963407ull;
  // Keeps the top 31 bits, as the low bits of such a generator repeat with short periods.
  return (uint32_t)(*s >> 33);
}

inline bytes randombytes(size_t n, uint64_t seed) {
  bytes b(n);
  for (auto& c : b) c = (unsigned char)next(&seed);
  return b;
}

// Few values, geometric frequencies: long codes and uneven lanes.
inline bytes skewed(size_t n, uint64_t seed) {
  bytes b(n);
  for (auto& c : b) {
    uint32_t r = next(&seed);
    unsigned v = 0;
    // Counts trailing one bits, so each further value is half as likely: r ending in 0 gives 'a',
    // 01 gives 'b', 011 gives 'c'.
    while ((r & 1) && v < 40) {
      r >>= 1;
      v++;
    }
    c = (unsigned char)('a' + v);
  }
  return b;
}

// English-like prose: words of a real paragraph in shuffled order, with line breaks.
inline bytes text(size_t n, uint64_t seed) {
  static const char* words[] = {
      "The", "benchmark", "reads", "each", "file", "in", "chunks", "of", "at", "most", "one",
      "gigabyte,", "cuts", "every", "chunk", "into", "blocks", "and", "compresses", "block",
      "with", "the", "selected", "codec.", "It", "then", "decompresses", "result,", "compares",
      "it", "input", "reports", "sizes,", "ratio", "speeds", "both", "directions.", "Huffman",
      "codes", "are", "built", "for", "each", "block;", "a", "range", "coder", "adapts", "its",
      "model", "to", "data", "as", "goes.", "(see", "below)", "#include", "<stdio.h>", "int",
      "main(void)", "{", "return", "0;", "}", "42", "1999", "TODO:", "fix", "this."};
  const size_t nw = sizeof words / sizeof *words;
  std::string s;
  size_t col = 0;
  while (s.size() < n) {
    const char* w = words[next(&seed) % nw];
    s += w;
    col += std::string(w).size() + 1;
    if (col > 64) {
      s += '\n';
      col = 0;
    } else {
      s += ' ';
    }
  }
  // The loop adds whole words, so s can run past n and is cut here.
  return bytes(s.begin(), s.begin() + (long)n);
}

inline bytes repeated(size_t n, unsigned char v) { return bytes(n, v); }

inline bytes fromhex(const char* h) {
  bytes b;
  auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  // Stops before a lone last digit; spaces may stand only between pairs, and other characters are
  // not checked.
  for (const char* p = h; p[0] && p[1];) {
    if (*p == ' ') {
      p++;
      continue;
    }
    b.push_back((unsigned char)(nib(p[0]) << 4 | nib(p[1])));
    p += 2;
  }
  return b;
}

}  // namespace fixtures
