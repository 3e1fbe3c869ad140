#include "riphelp.h"

#include <cstdarg>

// Writes the digits right-aligned in positions 0..25 with a ',' after every
// third character; returns the position of the leftmost character written.
static int fill_grouped(uint64_t value, char *buf, bool pad)
{
    char digits[20];
    int nd = 0;
    do {
        digits[nd++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);

    int pos = 25;
    int written = 0;
    int next = 0;
    int first = 26;
    while (pos >= 0) {
        char c;
        if (next < nd) c = digits[next++];
        else if (pad) c = '0';
        else break;
        buf[pos] = c;
        first = pos--;
        written++;
        if (pos > 0 && written % 3 == 0 && (next < nd || pad)) buf[pos--] = ',';
    }
    buf[26] = 0;
    return first;
}

char *format_grouped_padded(uint64_t value, char *buf, int radix)
{
    (void)radix;  // always decimal
    fill_grouped(value, buf, true);
    return buf;
}

char *format_grouped(uint64_t value, char *buf, int radix)
{
    (void)radix;  // always decimal
    return buf + fill_grouped(value, buf, false);
}

int compare_key(const uint8_t *key, const uint8_t *phrase)
{
    for (int i = 0;; i++) {
        if (key[i] != phrase[i]) return key[i] < phrase[i] ? -1 : 1;
        if (phrase[i] == 0) return 0;
    }
}

int log_printf(FILE *log, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(log, fmt, ap);
    va_end(ap);
    if (n < 0) {
        puts("Tumblewick: Can't write file Tumblewick.LOG.");
        return 1;
    }
    return 0;
}

uint64_t seconds_since(time_t start)
{
    time_t now = time(nullptr);
    if (now < start + 1) now = start + 1;
    return static_cast<uint64_t>(now - start);
}
