// Tavolin (edition Pellux): a headerless LZSS stream of literal runs and
// 2-, 3- or 4-byte match tokens, its encoder and its decoder.
#pragma once
#include <cstdint>
#include <cstdio>

// Decoder results below zero.
enum {
  TAVOLIN_DAMAGED = -1,   // a token runs past the stream or reaches before the output
  TAVOLIN_TOO_LARGE = -2  // the output would pass the capacity
};

// Decodes the inlen bytes at in into out, which holds outcap bytes. Returns
// the number of bytes produced, or TAVOLIN_DAMAGED / TAVOLIN_TOO_LARGE.
// Reads nothing past in + inlen and writes nothing past out + outcap.
int64_t Decompress(uint8_t *out, const uint8_t *in, uint64_t inlen, uint64_t outcap);

// Match counters of one compression; matches[t - 2][kind], kind 0..4 for the
// lengths Tiny, Short, Medium, Long and MaxLong of token size t.
struct CompressStats {
  uint32_t NumberOfFullLiterals;
  uint32_t NumberOfFlushLiteralsHeuristic;
  uint32_t matches[3][5];
};

// Worst-case output of Compress for n input bytes (all literals), without slack.
uint64_t CompressBound(uint64_t n);

// Compresses n bytes at in into out (at least CompressBound(n) bytes) and
// returns the stream size. Progress and the closing report go to console
// (nothing when it is null); the counters to stats when it is not null.
uint32_t Compress(uint8_t *out, const uint8_t *in, uint32_t n, CompressStats *stats, FILE *console);

// When set, Compress scans the windows directly instead of through its
// position index; the stream is the same either way (the tests compare).
extern int tavolin_scan_windows;
// When not 0, the memory Compress takes as free in place of what the system
// reports: the index is then built in pieces, or not at all.
extern uint64_t tavolin_index_memory;
