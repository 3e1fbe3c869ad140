#pragma once
// Inputs shared by the optimal encoders' tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lzparams.h"

typedef std::vector<unsigned char> bytes;

inline bytes frombytes(const char *s) { return bytes(s, s + std::char_traits<char>::length(s)); }

inline bytes repeated(const char *s, int times) {
  bytes b;
  for (int i = 0; i < times; i++) b.insert(b.end(), s, s + std::char_traits<char>::length(s));
  return b;
}

inline bytes randombytes(size_t n, uint32_t seed, int range = 256) {
  bytes b(n);
  for (auto &c : b) {
    seed = seed * 1103515245 + 12345;
    c = (unsigned char)((seed >> 16) % range);
  }
  return b;
}

// C-header-like text.
inline bytes textbytes(size_t n, uint32_t seed = 7) {
  static const char *words[] = {"#include", "<stdint.h>", "static", "inline", "int",    "unsigned", "const",
                                "char",     "return",     "struct", "typedef", "void",  "(",        ");",
                                "{",        "}",          "\n",     "  ",      "size_t", "len",     "buf",
                                "#define",  "MAX_PATH",   "0x7f",   "if",      "else",   "for",     "while"};
  bytes b;
  while (b.size() < n) {
    seed = seed * 1103515245 + 12345;
    const char *w = words[(seed >> 16) % (sizeof words / sizeof *words)];
    b.insert(b.end(), w, w + std::char_traits<char>::length(w));
    b.push_back(' ');
  }
  b.resize(n);
  return b;
}

// Lines of fields whose values change: matches at one offset with a few bytes between.
inline bytes recordbytes(size_t n, uint32_t seed = 9) {
  bytes b;
  char line[96];
  while (b.size() < n) {
    seed = seed * 1103515245 + 12345;
    int k = std::snprintf(line, sizeof line, "{ .id = %u, .size = %u, .name = \"item%u\" },\n", (seed >> 20) % 1000,
                          (seed >> 8) % 65536, (seed >> 12) % 97);
    b.insert(b.end(), line, line + k);
  }
  b.resize(n);
  return b;
}

struct named {
  std::string what;
  bytes in;
};

// Empty, tiny, random, repetitive and text blocks, and the lengths around the
// parse limits and the window sizes.
inline std::vector<named> roundtripinputs() {
  std::vector<named> v;
  v.push_back({"one byte", bytes(1, 'q')});
  for (size_t n : {2, 15, 16, 17, 30, 31, 32, 47})
    v.push_back({"random " + std::to_string(n), randombytes(n, (uint32_t)n)});
  v.push_back({"random 64K", randombytes(65536, 3)});
  v.push_back({"random 4 symbols", randombytes(40000, 5, 4)});
  v.push_back({"zeros 100000", bytes(100000, 0)});
  for (size_t n : {17, 18, 520, 530, 600, 8190, 8200})
    v.push_back({"run " + std::to_string(n), bytes(n, 'z')});
  v.push_back({"period 3", repeated("xyz", 5000)});
  v.push_back({"text 200K", textbytes(200000)});
  v.push_back({"records 100K", recordbytes(100000)});
  bytes blockrep = randombytes(30000, 11);
  bytes twice = blockrep;
  twice.insert(twice.end(), blockrep.begin(), blockrep.end());
  twice.insert(twice.end(), blockrep.begin(), blockrep.begin() + 1000);
  v.push_back({"repeated block", twice});
  return v;
}

// Runs the entry enc at level lev on in into out, sized cap bytes; out is cut
// to the stream when the result is positive. The entry's result.
inline int encodeinto(int (*enc)(lzparams *), const bytes &in, bytes *out, int lev, size_t cap) {
  out->assign(cap, 0);
  lzparams p{};
  p.lev = lev;
  p.in = in.data();
  p.inlen = (int)in.size();
  p.out = out->data();
  p.outlen = (int)out->size();
  const int n = enc(&p);
  if (n > 0) out->resize((size_t)n);
  return n;
}
