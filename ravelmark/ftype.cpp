/*
 * Guesses the text encoding of a byte block by running tests in a fixed order and keeping the
 * first that passes. A byte-class table built at compile time decides which bytes count as text.
 * The tests write their characters from the start of one shared buffer, so a later test overwrites
 * what a failed one left, and file_encoding zeroes the remainder.
 */
#include "ftype.h"

#include <cstdlib>
#include <cstring>

namespace {
struct classtab {
  unsigned char v[256];
};
constexpr classtab classgen() {
  classtab t{};
  for (int c = 0; c < 256; c++) {
    unsigned char k = 0;
    // From 128 up only 133 gets class 1, so plain text containing it still passes the ASCII test.
    if (c >= 160)
      k = 2;
    else if (c >= 128)
      k = c == 133 ? 1 : 3;
    else if ((c >= 7 && c <= 10) || c == 12 || c == 13 || c == 27 || (c >= 32 && c <= 126))
      k = 1;
    else
      k = 0;
    t.v[c] = k;
  }
  return t;
}
constexpr classtab classes = classgen();

// Every byte of data in [lo, hi] classes, copied to text.
bool allclass(const unsigned char *data, size_t length, int hi, unsigned char *text, size_t *textlen) {
  for (size_t i = 0; i < length; i++) {
    int k = classes.v[data[i]];
    if (k < 1 || k > hi) return false;
  }
  memcpy(text, data, length);
  *textlen = length;
  return true;
}

// UTF-16 with a byte-order mark: the low byte of every unit from offset
// first on must be text or at least 128.
bool utf16(const unsigned char *data, size_t length, size_t first, unsigned char *text, size_t *textlen) {
  size_t n = 0;
  // With first 2, FF FE 41 00 42 00 yields 41 42: the high bytes are skipped unchecked.
  for (size_t i = first; i < length; i += 2) {
    unsigned char c = data[i];
    if (c < 128 && classes.v[c] != 1) return false;
    text[n++] = c;
  }
  *textlen = n;
  return true;
}
}  // namespace

const unsigned char (&text_chars)[256] = classes.v;

int file_looks_utf8(const unsigned char *data, size_t length, unsigned char *copy, size_t *copylen) {
  int gotone = 0;
  if (copy) *copylen = 0;
  for (size_t i = 0; i < length; i++) {
    unsigned c = data[i];
    if (!(c & 0x80)) {
      if (classes.v[c] != 1) return 0;
      if (copy) copy[(*copylen)++] = (unsigned char)c;
      continue;
    }
    if (!(c & 0x40)) return -1;  // continuation byte where a leading byte is due
    int following;
    unsigned ch;
    if (!(c & 0x20)) {
      following = 1;
      ch = c & 0x1f;
    } else if (!(c & 0x10)) {
      following = 2;
      ch = c & 0x0f;
    } else if (!(c & 0x08)) {
      following = 3;
      ch = c & 0x07;
    } else if (!(c & 0x04)) {
      following = 4;
      ch = c & 0x03;
    } else if (!(c & 0x02)) {
      following = 5;
      ch = c & 0x01;
    } else {
      return -1;  // 0xFE, 0xFF
    }
    for (int n = 0; n < following; n++) {
      // A sequence cut off by the end of the data is not malformed; the verdict rests on the
      // complete sequences before it, so a lone cut one gives 1.
      if (++i >= length) return gotone ? 2 : 1;
      c = data[i];
      if ((c & 0xc0) != 0x80) return -1;
      ch = (ch << 6) | (c & 0x3f);
    }
    // Only the low 8 bits are kept: C3 A9 decodes to E9, while larger code points lose their upper
    // bits.
    if (copy) copy[(*copylen)++] = (unsigned char)ch;
    gotone = 1;
  }
  return gotone ? 2 : 1;
}

int file_encoding(const unsigned char *data, size_t length, unsigned char **text, size_t *textlen) {
  unsigned char *t = (unsigned char *)calloc(length + 1, 1);
  *text = t;
  *textlen = 0;
  if (!t) return -1;
  int code = 0;
  // Empty input passes here and is reported as FT_ASCII.
  if (allclass(data, length, 1, t, textlen))
    code = FT_ASCII;
  else if (length > 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf &&
           file_looks_utf8(data + 3, length - 3, t, textlen) > 0)
    code = FT_UTF8_BOM;
  else if (file_looks_utf8(data, length, t, textlen) > 1)
    code = FT_UTF8;
  else if (length >= 2 && data[0] == 0xff && data[1] == 0xfe && utf16(data, length, 2, t, textlen))
    code = FT_UTF16LE;
  else if (length >= 2 && data[0] == 0xfe && data[1] == 0xff && utf16(data, length, 3, t, textlen))
    code = FT_UTF16BE;
  else if (allclass(data, length, 2, t, textlen))
    code = FT_ISO8859;
  else if (allclass(data, length, 3, t, textlen))
    code = FT_EXTENDED;
  if (!code) {
    // Failed attempts may have left characters behind.
    memset(t, 0, length + 1);
    *textlen = 0;
  } else {
    // Clears leftovers of longer failed attempts; textlen is at most length, so at least one
    // terminating zero remains.
    memset(t + *textlen, 0, length + 1 - *textlen);
  }
  return code;
}
