/*
 * Codes each symbol as a path of yes-or-no decisions, each with its own probability in the model.
 * A run is start, the encode or decode calls, then stop; both sides must begin with equal models
 * and pass the same kShift, as the probabilities adapt along the way.
 */
#include "fastac.h"

#include <cstdlib>

static const int kShift = 5;

Adaptive_Data_Model::Adaptive_Data_Model() : symbols_(0), bits_(0), prob_(nullptr) {}
Adaptive_Data_Model::Adaptive_Data_Model(unsigned number_of_symbols) : Adaptive_Data_Model() {
  set_alphabet(number_of_symbols);
}
Adaptive_Data_Model::~Adaptive_Data_Model() { free(prob_); }

void Adaptive_Data_Model::set_alphabet(unsigned number_of_symbols) {
  if (number_of_symbols < 2) number_of_symbols = 2;
  if (number_of_symbols > 65536) number_of_symbols = 65536;
  symbols_ = number_of_symbols;
  bits_ = 1;
  while ((1u << bits_) < symbols_) bits_++;
  free(prob_);
  // One slot per inner node of the tree, numbered from 1, with slot 0 unused: 6 symbols take 3
  // bits and 8 slots.
  prob_ = (unsigned short *)malloc(sizeof(unsigned short) << bits_);
  reset();
}

void Adaptive_Data_Model::reset() {
  if (!prob_) return;
  for (unsigned i = 0; i < (1u << bits_); i++) prob_[i] = sti::kHalf;
}

Arithmetic_Codec::Arithmetic_Codec(unsigned max_code_bytes, unsigned char *user_buffer)
    : buf_(user_buffer), size_(user_buffer ? max_code_bytes : 0), enc_(), dec_() {}

void Arithmetic_Codec::start_encoder() { sti::acinit(&enc_, buf_, size_); }

void Arithmetic_Codec::encode(unsigned data, Adaptive_Data_Model &model) {
  sti::acenc *e = &enc_;
  if (!model.prob_) return;
  // ctx gathers the bits, highest first, behind a leading 1: symbol 5 in 3 bits visits contexts 1,
  // 3 and 6 and ends at 13, from which decode subtracts 8.
  unsigned ctx = 1;
  for (int i = (int)model.bits_ - 1; i >= 0; i--) {
    int bit = (data >> i) & 1;
    sti::acbit(e, model.prob_ + ctx, bit, kShift);
    ctx = ctx * 2 + bit;
  }
}

unsigned Arithmetic_Codec::stop_encoder() {
  long r = sti::acflush(&enc_);
  return r < 0 ? 0 : (unsigned)r;
}

void Arithmetic_Codec::start_decoder() { sti::acdinit(&dec_, buf_, size_); }

unsigned Arithmetic_Codec::decode(Adaptive_Data_Model &model) {
  sti::acdec *d = &dec_;
  if (!model.prob_) return 0;
  unsigned ctx = 1;
  for (unsigned i = 0; i < model.bits_; i++) ctx = ctx * 2 + (unsigned)sti::acdbit(d, model.prob_ + ctx, kShift);
  unsigned s = ctx - (1u << model.bits_);
  // With 6 symbols the tree has 8 leaves, and leaves 6 and 7 are clamped to 5.
  return s < model.symbols_ ? s : model.symbols_ - 1;
}

unsigned Arithmetic_Codec::stop_decoder() {
  const sti::acdec *d = &dec_;
  return sti::acdover(d) ? 0 : (unsigned)d->pos;
}
