#include "ripsource.h"

#include <sys/stat.h>

#include <cstring>

#include "ripdump.h"
#include "riphash.h"
#include "riphelp.h"
#include "ripio.h"

static const char *const spinner[4] = {"|", "/", "-", "\\"};

static char hex_pairs[256][3];

constexpr uint64_t progress_every = 262144;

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

// Raw bytes of the file being read: the last BB - 1 bytes of the previous
// stretch (they start no complete phrase yet), then the new bytes.
static uint8_t raw_buf[BB - 1 + read_block_size];

// The progress line before the phrase numbered `count` (from 0) of the pass,
// which ends on file byte `at`.
static void progress_before(source_run *r, uint64_t count, uint64_t at, uint64_t size)
{
    r->c->phrases = count;
    progress_line(r, at * 64 / size, '\r');
}

// The hash loops are vector code: on x86-64 there is one copy per instruction
// set, and the best the machine has is picked at start-up.
#if defined(__x86_64__)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif

// Counts the phrases that start in raw_buf[0 .. total - BB] and puts those of
// the pass into the trees; `offset` is the file position of raw_buf[0].
VECTOR_CLONES static int take_phrases(source_run *r, uint32_t total, uint64_t offset, uint64_t size)
{
    if (total < BB) return 0;
    const uint32_t n = total - BB + 1;
    uint32_t slots[phrase_batch];
    uint32_t kept[phrase_batch];
    // key_slot-shaped window: text, NUL, zero count; the text is built only for kept phrases.
    uint8_t window[key_slot_size];
    memset(window, 0, sizeof window);
    pass_counters *c = r->c;
    for (uint32_t at = 0; at < n; at += phrase_batch) {
        const uint32_t m = n - at < phrase_batch ? n - at : phrase_batch;
        phrase_slots<BB>(raw_buf + at, m, slots);
        const uint32_t nk = slots_in_pass(slots, m, pass_shift, r->pass, kept);
        const uint64_t first = c->phrases;  // phrases counted before slots[0]
        // A progress line every 2^18 phrases, at most one per batch; the byte
        // that completes the phrase tells how much of the file is read.
        const uint32_t line_at = static_cast<uint32_t>((progress_every - first % progress_every) % progress_every);
        bool line_due = line_at < m;
        for (uint32_t k = 0; k < nk; k++) {
            const uint32_t i = kept[k];
            if (line_due && line_at <= i) {
                progress_before(r, first + line_at, offset + at + line_at + BB - 1, size);
                line_due = false;
            }
            c->phrases = first + i + 1;
            const uint8_t *p = raw_buf + at + i;
            for (uint32_t b = 0; b < BB; b++) memcpy(window + 2 * b, hex_pairs[p[b]], 2);
            int rc = store_insert(r->st, r->table, slots[i], window, c);
            if (rc != 0) return rc;
        }
        if (line_due) progress_before(r, first + line_at, offset + at + line_at + BB - 1, size);
        c->phrases = first + m;
    }
    return 0;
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
    off_t end;
    if (fseeko(f, 0, SEEK_END) != 0 || (end = ftello(f)) < 0 || fseeko(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return cannot_read(name);
    }
    uint64_t size = static_cast<uint64_t>(end);
    char num[fmt_buffer_size];
    printf("Size of Input TEXTual file: %s\n", format_grouped(size, num, 10));
    r->c->bytes += size;

    // Whole blocks while more than one block remains after them, then the
    // last bytes one at a time.
    int rc = 0;
    uint32_t carry = 0;
    uint64_t consumed = 0;
    while (rc == 0 && consumed < size) {
        uint32_t got = 0;
        bool short_read = false;
        if (consumed + read_block_size < size) {
            if (fread(raw_buf + carry, 1, read_block_size, f) != read_block_size) {
                rc = cannot_read(name);
                break;
            }
            got = read_block_size;
        } else {
            const uint64_t left = size - consumed;
            for (; got < left; got++) {
                int ch = fgetc(f);
                if (ch == EOF) {
                    short_read = true;
                    break;
                }
                raw_buf[carry + got] = static_cast<uint8_t>(ch);
            }
        }
        const uint32_t total = carry + got;
        rc = take_phrases(r, total, consumed - carry, size);
        consumed += got;
        carry = total < BB - 1 ? total : BB - 1;
        memmove(raw_buf, raw_buf + total - carry, carry);
        if (rc == 0 && short_read) rc = cannot_read(name);
    }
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
