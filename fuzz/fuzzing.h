#pragma once
// What the fuzz targets share: the seed hook and the sample inputs that the
// project's own encoders turn into seed streams.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

typedef std::vector<std::string> fuzzseeds;

// A target lists its seeds with FUZZ_SEEDS(s) { s->push_back(...); }; the
// seed writer (seedmain.cpp) stores them as the target's starting corpus.
#define FUZZ_SEEDS(s) void fuzz_seeds(fuzzseeds *s)
void fuzz_seeds(fuzzseeds *s);

// Encoder inputs: empty, tiny, random, highly repetitive and real text.
inline std::vector<std::string> fuzz_samples() {
  std::vector<std::string> v = {"", "a", "abc"};
  std::string r;
  uint32_t x = 12345;
  for (int i = 0; i < 3000; i++) {
    x = x * 1103515245u + 12345u;
    r += (char)(x >> 16);
  }
  v.push_back(r);
  std::string rep;
  while (rep.size() < 20000) rep += "abcabcabd";
  v.push_back(rep);
  std::string text;
  if (FILE *f = fopen("/usr/include/stdlib.h", "rb")) {
    char buf[4096];
    size_t n;
    while (text.size() < 30000 && (n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
  }
  for (uint32_t i = 0; text.size() < 30000; i++) text += "the quick brown fox " + std::to_string(i % 97) + "\n";
  v.push_back(text);
  return v;
}

// Length fields of the fuzz inputs, little-endian.
inline uint32_t fuzz_le24(const uint8_t *p) { return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16; }
inline std::string fuzz_put24(uint32_t v) {
  return std::string{(char)(v & 255), (char)(v >> 8 & 255), (char)(v >> 16 & 255)};
}
