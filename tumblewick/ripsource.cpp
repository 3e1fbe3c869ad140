#include "ripsource.h"

#include <sys/stat.h>

#include <cstring>

#include "ripdump.h"
#include "riphelp.h"
#include "ripio.h"

static const char *const spinner[4] = {"|", "/", "-", "\\"};

static char hex_pairs[256][3];

// Read buffer; the index is -1 whenever nothing unread is left in it.
static uint8_t read_buf[read_block_size];
static int32_t read_index = -1;

static inline uint32_t rotl5(uint32_t x) { return x << 5 | x >> 27; }

uint32_t phrase_hash(const uint8_t *p)
{
    const uint32_t prime = 709607;
    const uint32_t k = key_text_len;
    uint32_t h = 2166136261u;
    if (k >= 8) {
        uint32_t units = k / 8;
        for (uint32_t i = units / 2; i > 0; i--, p += 16)
            h = ((h ^ (rotl5(load32le(p)) ^ load32le(p + 4))) * prime ^ (rotl5(load32le(p + 8)) ^ load32le(p + 12))) *
                prime;
        if (units & 1) {
            h = (h ^ (rotl5(load32le(p)) ^ load32le(p + 4))) * prime;
            p += 8;
        }
    }
    if (k & 4) {
        h = (h ^ load32le(p)) * prime;
        p += 4;
    }
    if (k & 2) {
        h = (h ^ load16le(p)) * prime;
        p += 2;
    }
    if (k & 1) h = (h ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)))) * prime;
    return (h ^ (h >> 16)) & 0xFFFFFF;
}

struct source_run {
    uint32_t pass;
    node_store *st;
    uint64_t *table;
    pass_counters *c;
    time_t pass_start;
    uint32_t spin;
};

static void progress_line(source_run *r, uint64_t done64, char end)
{
    char rate[fmt_buffer_size], a[fmt_buffer_size], b[fmt_buffer_size];
    uint64_t el = seconds_since(r->pass_start);
    printf("%s; %sP/s; Phrase count: %s of them %s distinct; Done: %llu/64%c", spinner[r->spin & 3],
           padded_tail(format_grouped_padded(r->c->phrases / el, rate, 10), 11), format_grouped(r->c->phrases, a, 10),
           format_grouped(r->c->distinct, b, 10), static_cast<unsigned long long>(done64), end);
    r->spin++;
}

static int cannot_read(const char *name)
{
    printf("Tumblewick: Can't read file %s \n", name);
    return 1;
}

static int rip_file(source_run *r, const char *name)
{
    FILE *f = fopen(name, "rb");
    struct stat sb;
    if (f != nullptr && (fstat(fileno(f), &sb) != 0 || !S_ISREG(sb.st_mode))) {
        fclose(f);
        f = nullptr;
    }
    if (f == nullptr) {
        printf("Tumblewick: Can't open file %s \n", name);
        return 1;
    }
    if (refuse_listed_file(name, &sb)) {
        fclose(f);
        return 1;
    }
    int rc = 0;
    off_t end;
    if (fseeko(f, 0, SEEK_END) != 0 || (end = ftello(f)) < 0 || fseeko(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return cannot_read(name);
    }
    uint64_t size = static_cast<uint64_t>(end);
    char num[fmt_buffer_size];
    printf("Size of Input TEXTual file: %s\n", format_grouped(size, num, 10));
    r->c->bytes += size;

    // key_slot-shaped window: text, NUL, zero count.
    uint8_t window[key_slot_size];
    memset(window, 0, sizeof window);
    uint32_t fill = 0;
    for (uint64_t consumed = 0; consumed < size; consumed++) {
        uint8_t byte;
        if (read_index == -1) {
            if (consumed + read_block_size < size) {
                if (fread(read_buf, 1, read_block_size, f) != read_block_size) {
                    rc = cannot_read(name);
                    break;
                }
                read_index = 0;
                byte = read_buf[0];
            } else {
                int ch = fgetc(f);
                if (ch == EOF) {
                    rc = cannot_read(name);
                    break;
                }
                byte = static_cast<uint8_t>(ch);
            }
        } else {
            byte = read_buf[++read_index];
            if (read_index == static_cast<int32_t>(read_block_size - 1)) read_index = -1;
        }

        if (fill < key_text_len) {
            memcpy(window + fill, hex_pairs[byte], 2);
            fill += 2;
            if (fill < key_text_len) continue;
        } else {
            memmove(window, window + 2, key_text_len - 2);
            memcpy(window + key_text_len - 2, hex_pairs[byte], 2);
        }

        if (r->c->phrases % 262144 == 0) progress_line(r, consumed * 64 / size, '\r');
        r->c->phrases++;
        uint32_t s = phrase_hash(window);
        if (s >> pass_shift == r->pass) {
            rc = store_insert(r->st, r->table, s, window, r->c);
            if (rc != 0) break;
        }
    }
    // A failed read leaves the buffer mid-way; the next file must not use it.
    if (rc != 0) read_index = -1;
    if (rc == 0) progress_line(r, 64, '\n');
    fclose(f);
    return rc;
}

int source_pass(FILE *list, uint64_t list_size, const char *list_name, uint32_t pass, node_store *st,
                uint64_t *table, pass_counters *c, time_t pass_start)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; b++) {
        hex_pairs[b][0] = digits[b >> 4];
        hex_pairs[b][1] = digits[b & 15];
        hex_pairs[b][2] = 0;
    }
    source_run r = {pass, st, table, c, pass_start, 0};

    char name[256];
    uint64_t len = 0;
    for (uint64_t i = 0; i < list_size; i++) {
        int ch = fgetc(list);
        if (ch == EOF) return cannot_read(list_name);
        if (ch == '\n') {
            if (len >= 1 && len <= 255) {
                name[len] = 0;
                int rc = rip_file(&r, name);
                if (rc != 0) return rc;
            }
            len = 0;
        } else if (ch != '\r') {
            if (len < 255) name[len] = static_cast<char>(ch);
            len++;
        }
    }
    return 0;
}
