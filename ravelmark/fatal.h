#pragma once
// Fatal errors: "file:function:line:" and the message on standard error, then exit(-1).
#include <cstdio>
#include <cstdlib>

#define die(...)                                                     \
  do {                                                               \
    std::fprintf(stderr, "%s:%s:%d:", __FILE__, __func__, __LINE__); \
    std::fprintf(stderr, __VA_ARGS__);                               \
    std::fflush(stderr);                                             \
    std::exit(-1);                                                   \
  } while (0)
