#pragma once
// Stand-in for FastHF's adaptive Huffman code and binary codec: symbol counts
// that start at 1, a length-limited canonical code rebuilt from them at ever
// longer intervals, and an MSB-first bit stream.
#include <cstdint>

#include "enghuf.h"

class Adaptive_Huffman_Code {
 public:
  Adaptive_Huffman_Code();
  explicit Adaptive_Huffman_Code(unsigned number_of_symbols);
  Adaptive_Huffman_Code(const Adaptive_Huffman_Code &) = delete;
  Adaptive_Huffman_Code &operator=(const Adaptive_Huffman_Code &) = delete;
  // 2 to 256 symbols.
  void set_alphabet(unsigned number_of_symbols);
  void reset();

 private:
  friend class Binary_Codec;
  void update(unsigned s);
  void rebuild();
  unsigned symbols_, cycle_, until_;
  uint64_t count_[256];
  sti::hufcode code_;
  uint16_t table_[1 << 12];
};

class Binary_Codec {
 public:
  // Codes into (or decodes from) the max_code_bytes bytes at user_buffer.
  Binary_Codec(unsigned max_code_bytes, unsigned char *user_buffer);
  void start_encoder();
  void encode(unsigned data, Adaptive_Huffman_Code &model);
  // The code bytes written, or 0 when they did not fit the buffer.
  unsigned stop_encoder();
  void start_decoder();
  // Past the end of the buffer the decoder reads zeros; stop_decoder tells.
  unsigned decode(Adaptive_Huffman_Code &model);
  // The code bytes read, or 0 when the decoder needed more than the buffer.
  unsigned stop_decoder();

 private:
  unsigned char *buf_;
  unsigned size_;
  sti::bitw w_;
  sti::bitr r_;
};
