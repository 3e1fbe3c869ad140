/*
 * Codes symbols with a Huffman code that both sides rebuild from their own running counts, so no
 * table is sent. Encoder and decoder must start from equally reset models, and each symbol is
 * coded before it is counted.
 */
#include "fasthf.h"

// Has to agree with the size of table_, and to fit the 4 bits from which decode takes a length.
static const int kMaxLen = 12;
static const unsigned kMaxCycle = 8192;

Adaptive_Huffman_Code::Adaptive_Huffman_Code() : Adaptive_Huffman_Code(256) {}
Adaptive_Huffman_Code::Adaptive_Huffman_Code(unsigned number_of_symbols) { set_alphabet(number_of_symbols); }

void Adaptive_Huffman_Code::set_alphabet(unsigned number_of_symbols) {
  symbols_ = number_of_symbols < 2 ? 2 : number_of_symbols > 256 ? 256 : number_of_symbols;
  reset();
}

void Adaptive_Huffman_Code::reset() {
  for (unsigned s = 0; s < 256; s++) count_[s] = s < symbols_ ? 1 : 0;
  cycle_ = symbols_;
  until_ = cycle_;
  rebuild();
}

void Adaptive_Huffman_Code::rebuild() {
  code_.maxlen = kMaxLen;
  code_.dtab = table_;
  sti::huflengths(count_, 256, kMaxLen, code_.len);
  sti::hufbuild(&code_);
}

// Both directions update after every symbol, so their codes stay equal.
void Adaptive_Huffman_Code::update(unsigned s) {
  count_[s]++;
  if (--until_) return;
  uint64_t total = 0;
  for (unsigned i = 0; i < symbols_; i++) total += count_[i];
  // Halving rounds up, so a count of 1 stays 1 and no symbol of the alphabet drops to zero.
  if (total > (1u << 20))
    for (unsigned i = 0; i < symbols_; i++) count_[i] = (count_[i] + 1) / 2;
  rebuild();
  // With 256 symbols the rebuilds come after 256, 512, 1024 symbols and so on, then after every
  // 8192.
  cycle_ = cycle_ * 2 > kMaxCycle ? kMaxCycle : cycle_ * 2;
  until_ = cycle_;
}

Binary_Codec::Binary_Codec(unsigned max_code_bytes, unsigned char *user_buffer)
    : buf_(user_buffer), size_(user_buffer ? max_code_bytes : 0), w_(), r_() {}

void Binary_Codec::start_encoder() { sti::bwinit(&w_, buf_, size_); }

void Binary_Codec::encode(unsigned data, Adaptive_Huffman_Code &model) {
  if (data >= model.symbols_) data = model.symbols_ - 1;
  sti::bwput(&w_, model.code_.code[data], model.code_.len[data]);
  model.update(data);
}

unsigned Binary_Codec::stop_encoder() {
  long r = sti::bwflush(&w_);
  return r < 0 ? 0 : (unsigned)r;
}

void Binary_Codec::start_decoder() { sti::brinit(&r_, buf_, size_); }

unsigned Binary_Codec::decode(Adaptive_Huffman_Code &model) {
  uint16_t e = model.table_[sti::brpeek(&r_, kMaxLen)];
  // An entry is symbol * 16 + length: 1047 means symbol 65 in 7 bits. On an entry of 0 one bit is
  // skipped, so decoding still moves on.
  unsigned s = e ? (unsigned)(e >> 4) : 0;
  sti::brskip(&r_, e ? (e & 15) : 1);
  if (s >= model.symbols_) s = 0;
  model.update(s);
  return s;
}

unsigned Binary_Codec::stop_decoder() {
  long r = sti::brused(&r_);
  return r < 0 ? 0 : (unsigned)r;
}
