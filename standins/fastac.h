#pragma once
// Stand-in for FastAC's adaptive model and arithmetic codec: an adaptive
// binary range coder that codes each symbol down a tree of binary contexts.
#include "engac.h"

class Adaptive_Data_Model {
 public:
  Adaptive_Data_Model();
  explicit Adaptive_Data_Model(unsigned number_of_symbols);
  ~Adaptive_Data_Model();
  Adaptive_Data_Model(const Adaptive_Data_Model &) = delete;
  Adaptive_Data_Model &operator=(const Adaptive_Data_Model &) = delete;
  // 2 to 65536 symbols.
  void set_alphabet(unsigned number_of_symbols);
  void reset();

 private:
  friend class Arithmetic_Codec;
  unsigned symbols_, bits_;
  unsigned short *prob_;
};

class Arithmetic_Codec {
 public:
  // Codes into (or decodes from) the max_code_bytes bytes at user_buffer.
  Arithmetic_Codec(unsigned max_code_bytes, unsigned char *user_buffer);
  void start_encoder();
  void encode(unsigned data, Adaptive_Data_Model &model);
  // The code bytes written, or 0 when they did not fit the buffer.
  unsigned stop_encoder();
  void start_decoder();
  // Past the end of the buffer the decoder reads zeros; stop_decoder tells.
  unsigned decode(Adaptive_Data_Model &model);
  // The code bytes read, or 0 when the decoder needed more than the buffer.
  unsigned stop_decoder();

 private:
  unsigned char *buf_;
  unsigned size_;
  sti::acenc enc_;
  sti::acdec dec_;
};
