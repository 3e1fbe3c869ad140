// A position index that answers the window search's questions without
// scanning the windows. The suffix array of the input groups every earlier
// position that starts with the same L bytes as the needle into one range;
// a tree of range minima over its positions, kept per window as the window
// start moves forward, gives the leftmost of them inside a window.
// About 9.4 bytes per indexed byte.
#pragma once
#include <cstdint>

enum { WINDOW_INDEX_MAX_LEVELS = 8 };

struct WindowIndex {
  const uint8_t *base;
  uint32_t positions;  // the suffixes of base[0 .. positions) are indexed
  int levels;          // tree levels, level 0 being the arrays themselves
  uint32_t len[WINDOW_INDEX_MAX_LEVELS];
  int32_t *sa;         // positions in suffix order
  uint32_t *rank;      // suffix order of each position
  // lcp[0][r]: common prefix of the suffixes at r - 1 and r, at most 24
  // (0 for r = 0); lcp[k]: minima of 64 entries of level k - 1.
  uint8_t *lcp[WINDOW_INDEX_MAX_LEVELS];
  // Per window, level k >= 1: the least position at or after the window's
  // start among the 64 entries of level k - 1 below it. A value below the
  // current start is out of date and is worked out again when it is read.
  uint32_t *least[4][WINDOW_INDEX_MAX_LEVELS];
  uint32_t start[4];  // the window start the values above were last used with
  // Bit p: some earlier position at least 4 bytes back starts with the 4
  // bytes at p (when clear, no step can find anything at p).
  uint8_t *seen4;
  const uint8_t *sub_needle_of;  // the needle whose sub-needle is sub_s, sub_m
  uint32_t sub_s, sub_m;
  // The suffix-order range of the positions sharing L bytes with the needle
  // at range_of, by L; range_known has bit L set once it is worked out.
  const uint8_t *range_of;
  uint32_t range_known;
  uint32_t range_a[25], range_b[25];
};

// Bytes of memory WindowIndexBuild needs for n bytes.
uint64_t WindowIndexMemory(uint32_t n);

// Indexes the n bytes at in; false (and nothing held) when memory is short.
bool WindowIndexBuild(WindowIndex *ix, const uint8_t *in, uint32_t n);
void WindowIndexFree(WindowIndex *ix);

// The same result as Fleetscan_Duskmire_BailOut(ws, cur, cur - ws, L) for the
// encoder's needle at cur (cur + 34 within the indexed bytes), L from 4 to
// 24, and a window that ends at cur and reaches back at most 268,435,455
// bytes. Fastest when successive calls for a window come with window starts
// that never go back.
const uint8_t *WindowIndexFind(WindowIndex *ix, const uint8_t *ws, const uint8_t *cur, uint32_t L);

// SearchIntoSlidingWindow(t, token, L, lb, cur, cur, cur + 33) through the
// index, trying only the first `steps` steps; lb may clip only the widest
// window.
void WindowIndexSearch(WindowIndex *ix, uint32_t *t, uint32_t *token, uint32_t *L, const uint8_t *lb,
                       const uint8_t *cur, int steps = 30);

// The piece of the input to index when the encoder reaches position j of n
// with room for span positions: it starts as far back as the widest window
// reaches (base), holds len bytes and serves the positions below covered,
// which leaves the 34 bytes a search reads within it.
void WindowIndexPiece(uint32_t j, uint32_t n, uint32_t span, uint32_t *base, uint32_t *len, uint32_t *covered);
