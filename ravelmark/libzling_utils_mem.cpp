/*
 * Runs libzling over plain memory: the coder pulls input through MemInputter and pushes output
 * through MemOutputter, each advancing its own position until its buffer ends. The two
 * buffer-to-buffer calls then check both the coder's result and the sink before reporting a size.
 */
#include "libzling_utils_mem.h"

#include <cstring>

size_t MemInputter::GetData(unsigned char *buffer, size_t length) {
  // position_ never passes size_, so the subtraction cannot wrap.
  size_t k = length < size_ - position_ ? length : size_ - position_;
  if (k) memcpy(buffer, buffer_ + position_, k);
  position_ += k;
  return k;
}

bool MemInputter::IsEnd() { return position_ >= size_; }
bool MemInputter::IsErr() { return false; }

size_t MemOutputter::PutData(unsigned char *buffer, size_t length) {
  size_t k = length < capacity_ - position_ ? length : capacity_ - position_;
  if (k) memcpy(buffer_ + position_, buffer, k);
  position_ += k;
  // With 2 bytes of room, a 5-byte write stores 2 and marks the sink failed for good.
  if (k < length) dropped_ = true;
  return k;
}

bool MemOutputter::IsErr() { return dropped_ || position_ > capacity_; }

uint64_t zling_compress(int level, unsigned char *in, uint64_t inlen, unsigned char *out, uint64_t outcap) {
  MemInputter src(in, inlen);
  MemOutputter sink(out, outcap);
  if (baidu::zling::Encode(&src, &sink, nullptr, level) != 0 || sink.IsErr()) return 0;
  return sink.GetOutputSize();
}

uint64_t zling_decompress(unsigned char *in, uint64_t inlen, unsigned char *out, uint64_t outlen) {
  MemInputter src(in, inlen);
  MemOutputter sink(out, outlen);
  if (baidu::zling::Decode(&src, &sink, nullptr) != 0 || sink.IsErr() || sink.GetOutputSize() != outlen) return 0;
  return sink.GetOutputSize();
}
