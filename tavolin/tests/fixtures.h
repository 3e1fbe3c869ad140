// Generated inputs shared by the tests.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// A search result: token size (0 for none), token value and match length.
struct Hit {
  uint32_t t, token, L;
  bool operator==(const Hit &o) const { return t == o.t && token == o.token && L == o.L; }
};

inline std::ostream &operator<<(std::ostream &os, const Hit &h) {
  // GoogleTest prints a Hit through this operator. std::dec is set again before L, as std::hex
  // would otherwise stay in force on the stream.
  return os << "t=" << h.t << " token=" << std::hex << h.token << std::dec << " L=" << h.L;
}

static inline Bytes from_hex(const char *hex) {
  Bytes b;
  // hi holds a pending first digit, or -1 for none. Other characters are skipped, so digits pair
  // up even across a space; an odd last digit is dropped.
  int hi = -1;
  for (const char *p = hex; *p; p++) {
    int v;
    if (*p >= '0' && *p <= '9') v = *p - '0';
    else if (*p >= 'a' && *p <= 'f') v = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F') v = *p - 'A' + 10;
    else continue;
    if (hi < 0) hi = v;
    else {
      b.push_back((uint8_t)(hi << 4 | v));
      hi = -1;
    }
  }
  return b;
}

static inline Bytes from_text(const char *s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  // The state steps by an odd constant modulo 2^64, so it visits each value once before repeating.
  // The same seed gives the same data on every run.
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must not be 0; results run from 0 to n - 1.
  uint32_t below(uint32_t n) { return (uint32_t)(next() % n); }
};

static inline Bytes random_bytes(size_t n, uint32_t alphabet, uint64_t seed) {
  Rng r(seed);
  Bytes b(n);
  for (auto &c : b) c = (uint8_t)('a' + r.below(alphabet));
  // This pass overwrites the letters, but their draws have already advanced r, so skipping the
  // first pass would change the data for every seed.
  if (alphabet >= 256)
    for (auto &c : b) c = (uint8_t)r.next();
  return b;
}

static inline Bytes periodic_bytes(size_t n, uint32_t period, uint64_t seed) {
  // period must not be 0, as it is the divisor below.
  Bytes unit = random_bytes(period, 256, seed), b(n);
  for (size_t i = 0; i < n; i++) b[i] = unit[i % period];
  return b;
}

// English-like text: words drawn with a skewed frequency, with punctuation.
static inline Bytes text_bytes(size_t n, uint64_t seed) {
  static const char *const words[] = {
      "the", "of", "and", "a", "to", "in", "is", "you", "that", "it", "he", "was", "for", "on", "are", "as",
      "with", "his", "they", "I", "at", "be", "this", "have", "from", "or", "one", "had", "by", "word", "but",
      "not", "what", "all", "were", "we", "when", "your", "can", "said", "there", "use", "an", "each", "which",
      "she", "do", "how", "their", "if", "will", "up", "other", "about", "out", "many", "then", "them",
      "compression", "window", "literal", "token", "distance", "buffer", "stream", "decoder", "encoder"};
  const uint32_t count = sizeof(words) / sizeof(words[0]);
  Rng r(seed);
  Bytes b;
  while (b.size() < n) {
    uint32_t k = r.below(count);
    k = r.below(k + 1);  // favour the early words
    for (const char *p = words[k]; *p; p++) b.push_back((uint8_t)*p);
    uint32_t x = r.below(20);
    b.push_back(x == 0 ? '.' : x == 1 ? ',' : x == 2 ? '\n' : ' ');
  }
  // The last word or its separator may run past n and is cut here.
  b.resize(n);
  return b;
}
