// Number formatters and the key order shared by every part of the ripper.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>

// Both formatters fill a field of 26 characters and a NUL; callers keep
// buffers of at least this size.
constexpr int fmt_buffer_size = 27;

// Zero-padded, comma-grouped 26-character field; callers print its tail.
char *format_grouped_padded(uint64_t value, char *buf, int radix);
// Comma-grouped digits without padding; points into buf.
char *format_grouped(uint64_t value, char *buf, int radix);

// The last n characters of a padded field (count fields, rates, percents).
inline const char *padded_tail(const char *field, int n) { return field + 26 - n; }

// Bytewise unsigned comparison up to the phrase's NUL: -1, 0 or 1.
int compare_key(const uint8_t *key, const uint8_t *phrase);

// Appends to the log; a failed write prints a message and gives 1, else 0.
int log_printf(FILE *log, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Whole seconds since start, at least 1, so that rates never divide by zero.
uint64_t seconds_since(time_t start);
