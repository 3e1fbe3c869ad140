#pragma once
// Text-encoding detection.
#include <cstddef>

// Class of each byte value: 0 never in text, 1 ASCII text, 2 ISO-8859 text,
// 3 other extended characters.
extern const unsigned char (&text_chars)[256];

// -1 malformed, 0 some ASCII byte is not text, 1 plain text, 2 valid with at
// least one multi-byte sequence. With copy (room for length bytes) every
// character is appended (low 8 bits) and *copylen counts them.
int file_looks_utf8(const unsigned char *data, size_t length, unsigned char *copy, size_t *copylen);

enum {
  FT_ASCII = 32,
  FT_UTF8_BOM = 33,
  FT_UTF8 = 34,
  FT_UTF16LE = 35,
  FT_UTF16BE = 36,
  FT_ISO8859 = 37,
  FT_EXTENDED = 38,
};

// The encoding code (0 not text, -1 out of memory); *text is a new zeroed
// buffer of length + 1 bytes with the characters found, freed by the caller.
int file_encoding(const unsigned char *data, size_t length, unsigned char **text, size_t *textlen);
