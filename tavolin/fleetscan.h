// The window search of the encoder and the substring searches behind it.
#pragma once
#include <cstdint>

// Start of an occurrence of the L-byte needle in the H-byte haystack, or null.
// For L of 20 or more the needle is found through a sub-needle, and its
// comparison may read up to L - 4 bytes past the haystack's end.
const uint8_t *Fleetscan_Duskmire_BailOut(const uint8_t *haystack, const uint8_t *needle, uint32_t H,
                                          uint32_t L);

// The sub-needle that Fleetscan_Duskmire_BailOut searches for a needle of
// L >= 20 bytes: its start s and length m.
void ChooseSubNeedle(const uint8_t *needle, uint32_t L, uint32_t *s, uint32_t *m);

// Tries the 30 (length, window, token size) steps at cur and reports the
// first hit: token size t (0 for none), token value and match length L.
void SearchIntoSlidingWindow(uint32_t *t, uint32_t *token, uint32_t *L, const uint8_t *lb, const uint8_t *cur,
                             const uint8_t *needle, const uint8_t *lookahead_end);

// Plain first-two-bytes search; nothing calls it.
const uint8_t *Fleetscan_Doublet(const uint8_t *haystack, const uint8_t *needle, uint32_t H, uint32_t L);
// Equal leading bytes of two ranges, 0 to 8; nothing calls it.
uint32_t SlidingWindowVsLookAheadBuffer(const uint8_t *a, const uint8_t *a_end, const uint8_t *b,
                                        const uint8_t *b_end);
// Copies 16 bytes; nothing calls it.
void SlowCopy128bit(const uint8_t *source, uint8_t *destination);

// One step of the window search.
struct SearchStep {
  uint8_t L, window, t, c;
};
extern const SearchStep kSearchSteps[30];
// Reach of the windows Window4K, Window256K, Window1M and Window256M.
extern const uint32_t kWindowReach[4];

// Runs the first `steps` steps at cur, asking find(window start, L) for each
// one, where find returns the occurrence's start or null. Steps that repeat
// a search already known to fail are passed over: the first hit is the same.
template <class Find>
void RunSearchSteps(uint32_t *t, uint32_t *token, uint32_t *L, const uint8_t *lb, const uint8_t *cur, Find find,
                    int steps = 30) {
  *t = 0;
  *token = 0;
  *L = 0;
  const uint8_t *start[4];
  for (int w = 0; w < 4; w++)
    start[w] = (uint64_t)(cur - lb) > kWindowReach[w] ? cur - kWindowReach[w] : lb;
  // Below 20 bytes the search is exact: a needle is not found in a window
  // where a prefix of it was not found in a window around it. short_fail[w]
  // is the shortest such prefix for window w; long_fail[w] marks a failed
  // 24-byte search over the same bytes.
  uint32_t short_fail[4] = {99, 99, 99, 99};
  bool long_fail[4] = {false, false, false, false};
  for (int i = 0; i < steps; i++) {
    const SearchStep &st = kSearchSteps[i];
    const uint8_t *ws = start[st.window];
    if (ws == cur) continue;
    if (st.L < 20 ? st.L >= short_fail[st.window] : long_fail[st.window]) continue;
    const uint8_t *p = find(ws, (uint32_t)st.L);
    if (p) {
      uint32_t d = (uint32_t)(cur - p);
      uint32_t v = d << 4;
      if (st.t == 2) v &= 0xFFFF;
      else if (st.t == 3) v &= 0xFFFFF0;
      *t = st.t;
      *token = v | st.c;
      *L = st.L;
      return;
    }
    for (int w = 0; w < 4; w++) {
      if (st.L < 20 && start[w] >= ws && st.L < short_fail[w]) short_fail[w] = st.L;
      if (st.L >= 20 && start[w] == ws) long_fail[w] = true;
    }
  }
}
