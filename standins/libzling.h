#pragma once
// Stand-in for libzling's stream interface: Encode reads its source in blocks
// of up to 4 MiB, codes each with an LZ search (deeper with the level) and a
// Huffman pass, and writes framed blocks to its sink; Decode reverses it.
// Both report a damaged stream or a failing source or sink by a result of -1
// and never throw.
#include <cstddef>

namespace baidu {
namespace zling {

struct Inputter {
  virtual size_t GetData(unsigned char *buf, size_t len) = 0;
  virtual bool IsEnd() = 0;
  virtual bool IsErr() = 0;

 protected:
  ~Inputter() = default;
};

struct Outputter {
  virtual size_t PutData(unsigned char *buf, size_t len) = 0;
  virtual bool IsErr() = 0;

 protected:
  ~Outputter() = default;
};

// Progress callbacks; the stand-in calls none.
struct ActionHandler {};

// 0 on success, -1 on failure; level 0 to 4.
int Encode(Inputter *inputter, Outputter *outputter, ActionHandler *action_handler = nullptr, int level = 0);
int Decode(Inputter *inputter, Outputter *outputter, ActionHandler *action_handler = nullptr);

}  // namespace zling
}  // namespace baidu
