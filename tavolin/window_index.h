// A position index that answers the window search's questions without
// scanning the windows: for a length L it lists every earlier position that
// starts with the same L bytes, in ascending order, so the leftmost
// occurrence inside a window is one binary search away.
#pragma once
#include <cstdint>

enum { WINDOW_INDEX_LEVELS = 5 };

struct WindowIndex {
  const uint8_t *base;
  uint32_t positions;  // positions 0 .. positions - 1 are indexed (24 bytes readable at each)
  // Per level: the class of each position (positions sharing the level's
  // prefix length), the class starts in perm, and the positions by class.
  uint32_t *cls[WINDOW_INDEX_LEVELS];
  uint32_t *start[WINDOW_INDEX_LEVELS];
  uint32_t *perm[WINDOW_INDEX_LEVELS];
};

// Largest input the index is built for; beyond it the windows are scanned.
extern uint32_t window_index_limit;

// Builds the index over n bytes; false (and nothing held) when n is beyond
// the limit or memory is short.
bool WindowIndexBuild(WindowIndex *ix, const uint8_t *in, uint32_t n);
void WindowIndexFree(WindowIndex *ix);

// The same result as Fleetscan_Duskmire_BailOut(ws, cur, cur - ws, L) for the
// encoder's needle at cur (cur + 34 <= n), from the index.
const uint8_t *WindowIndexFind(const WindowIndex *ix, const uint8_t *ws, const uint8_t *cur, uint32_t L);
