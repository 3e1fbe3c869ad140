#pragma once
// libzling's source and sink over memory buffers, and the buffer-to-buffer
// calls of the "zling" rows built on them.
#include <cstddef>
#include <cstdint>

#include "libzling.h"

class MemInputter final : public baidu::zling::Inputter {
 public:
  MemInputter(unsigned char *buffer, size_t size) : buffer_(buffer), size_(size), position_(0) {}
  size_t GetData(unsigned char *buffer, size_t length) override;
  bool IsEnd() override;
  bool IsErr() override;
  size_t GetInputSize() { return position_; }

 private:
  unsigned char *buffer_;
  size_t size_, position_;
};

// Bytes beyond the capacity are dropped, and a sink that dropped any reports
// an error, so a truncated stream is never taken for a whole one.
class MemOutputter final : public baidu::zling::Outputter {
 public:
  MemOutputter(unsigned char *buffer, size_t capacity)
      : buffer_(buffer), capacity_(capacity), position_(0), dropped_(false) {}
  size_t PutData(unsigned char *buffer, size_t length) override;
  bool IsErr() override;
  size_t GetOutputSize() { return position_; }

 private:
  unsigned char *buffer_;
  size_t capacity_, position_;
  bool dropped_;
};

// The bytes written, or 0 when the coder or the sink failed.
uint64_t zling_compress(int level, unsigned char *in, uint64_t inlen, unsigned char *out, uint64_t outcap);
// The bytes written, or 0 unless exactly outlen bytes were restored.
uint64_t zling_decompress(unsigned char *in, uint64_t inlen, unsigned char *out, uint64_t outlen);
