#include "ripstore.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "riphelp.h"
#include "ripio.h"

const char *const swap_name = "Tumblewick_64bit.swp";
uint64_t rip_stack[stack_words];

static const char store_full_text[] = "Tumblewick: Failure! Increment 'Memory for each Letter' parameter(third one)!";

// Sizes saturate: a size that does not fit simply cannot be allocated.
static uint64_t kib_to_bytes(int64_t kib, uint64_t extra)
{
    uint64_t k = static_cast<uint64_t>(kib);
    if (k > (UINT64_MAX - extra) / 1024) return UINT64_MAX;
    return k * 1024 + extra;
}

static int swap_io_failed(const char *what)
{
    printf("Tumblewick: Can't %s file '%s'.\n", what, swap_name);
    return 1;
}

int store_open_memory(node_store *st, int64_t buffer_kib, FILE *log)
{
    memset(st, 0, sizeof *st);
    st->kind = store_memory;
    st->buffer_kib = buffer_kib;
    st->log = log;
    st->size = kib_to_bytes(buffer_kib, 79);
    printf("Allocating memory %lluMB ... ", static_cast<unsigned long long>((st->size >> 20) + 1));
    // New nodes rely on zero bytes for every field they do not write. A fixed
    // mapping threshold keeps the block in fresh zero pages in every pass (the
    // default one rises after the first free), so calloc clears nothing and
    // pages no node reaches are never touched.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (st->size <= static_cast<uint64_t>(PTRDIFF_MAX)) st->block = static_cast<uint8_t *>(calloc(1, st->size));
    if (st->block == nullptr) {
        puts("\nTumblewick: Needed memory allocation denied!\n");
        return 1;
    }
    uint64_t start = reinterpret_cast<uintptr_t>(st->block);
    st->base = (start & ~static_cast<uint64_t>(63)) + 64;
    st->end = start + st->size;
    st->next_free = st->base;
    return 0;
}

// A regular file, cut to at most `size` bytes; the zero fill rewrites the rest.
static bool fits_for_reuse(FILE *f, uint64_t size)
{
    struct stat sb;
    if (fstat(fileno(f), &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
    if (static_cast<uint64_t>(sb.st_size) <= size) return true;
    return ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
}

int store_open_swap(node_store *st, int64_t buffer_kib, FILE *log)
{
    memset(st, 0, sizeof *st);
    st->kind = store_swap;
    st->buffer_kib = buffer_kib;
    st->log = log;
    st->size = kib_to_bytes(buffer_kib, swap_header_size);
    // An earlier swap file is overwritten in place rather than truncated to
    // nothing: dropping and reallocating all its blocks costs more than the fill.
    st->swap = fopen(swap_name, "rb+");
    if (st->swap != nullptr && !fits_for_reuse(st->swap, st->size)) {
        fclose(st->swap);
        st->swap = nullptr;
    }
    if (st->swap == nullptr) st->swap = fopen(swap_name, "wb+");
    if (st->swap == nullptr) {
        printf("Tumblewick: Can't create file '%s'.\n", swap_name);
        return 1;
    }
    char num[fmt_buffer_size];
    printf("Allocating/ZEROing %s bytes swap file ... ", format_grouped(st->size, num, 10));
    static const uint8_t zeros[4096] = {0};
    for (uint64_t i = st->size >> 12; i > 0; i--)
        if (fwrite(zeros, 1, sizeof zeros, st->swap) != sizeof zeros) return swap_io_failed("write");
    size_t rest = static_cast<size_t>(st->size & 4095);
    if (fwrite(zeros, 1, rest, st->swap) != rest) return swap_io_failed("write");
    static const uint8_t magic[14] = {'T', 'U', 'M', 'B', 'L', 'E', 'W', 'I', 'C', 'K', 'I', 'S', 'H', 0x1A};
    if (fseeko(st->swap, 0, SEEK_SET) != 0 || fwrite(magic, 1, sizeof magic, st->swap) != sizeof magic ||
        fflush(st->swap) != 0)
        return swap_io_failed("write");
    // From here on nodes are read and written in place, one call each, past the
    // stream's (now empty) buffer.
    st->base = 0;
    st->end = st->size;
    st->next_free = swap_header_size;
    return 0;
}

int store_close(node_store *st)
{
    int rc = 0;
    free(st->block);
    st->block = nullptr;
    if (st->swap != nullptr) {
        if (fclose(st->swap) != 0) rc = swap_io_failed("write");
        st->swap = nullptr;
    }
    return rc;
}

uint64_t store_used_kib(const node_store *st) { return ((st->next_free - st->base + 1) >> 10) + 1; }

int store_load(node_store *st, uint64_t ref, uint8_t *node)
{
    if (st->kind == store_memory) {
        memcpy(node, reinterpret_cast<const uint8_t *>(static_cast<uintptr_t>(ref)), tree_node_size);
        return 0;
    }
    if (pread(fileno(st->swap), node, tree_node_size, static_cast<off_t>(ref)) != tree_node_size)
        return swap_io_failed("read");
    return 0;
}

int store_write(node_store *st, uint64_t ref, uint32_t at, const uint8_t *src, uint32_t len)
{
    if (st->kind == store_memory) {
        memcpy(reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(ref + at)), src, len);
        return 0;
    }
    if (pwrite(fileno(st->swap), src, len, static_cast<off_t>(ref + at)) != static_cast<ssize_t>(len))
        return swap_io_failed("write");
    return 0;
}

int store_clear_child(node_store *st, uint64_t ref, uint32_t child)
{
    static const uint8_t zero[8] = {0};
    return store_write(st, ref, child, zero, 8);
}

// A node is taken only while more than one node's size is left.
static bool store_has_room(const node_store *st) { return st->end - st->next_free > tree_node_size; }

// Reports the full store on the console and in the log; the run ends with 1
// whether or not the log could take the lines.
static int store_full(node_store *st, const pass_counters *c)
{
    char a[fmt_buffer_size], b[fmt_buffer_size];
    printf("\n%s\n", store_full_text);
    FILE *log = st->log;
    if (log_printf(log, "Word count: %s of them %s distinct\n", format_grouped(c->phrases, a, 10),
                   format_grouped(c->distinct, b, 10)))
        return 1;
    if (log_printf(log, "Allocated memory: %s bytes\n", format_grouped(st->size, a, 10))) return 1;
    if (log_printf(log, "Total Attempts to Find/Put WORDs into B-trees order 3: %s\n",
                   format_grouped(c->attempts, a, 10)))
        return 1;
    if (log_printf(log, "Used value for third parameter in KB: %lld\n", static_cast<long long>(st->buffer_kib)))
        return 1;
    log_printf(log, "%s\n\n", store_full_text);
    return 1;
}

static uint64_t take_node(node_store *st)
{
    uint64_t ref = st->next_free;
    st->next_free += tree_node_size;
    return ref;
}

static bool slot_empty(const uint8_t *key) { return key[0] == 0; }

static void count_once_more(uint8_t *key)
{
    uint32_t n = load32le(key + key_count_at);
    if (n != count_limit) store32le(key + key_count_at, n + 1);
}

int store_insert(node_store *st, uint64_t *table, uint32_t s, const uint8_t *phrase, pass_counters *c)
{
    uint8_t node[tree_node_size];

    if (table[s] == 0) {
        if (!store_has_room(st)) return store_full(st, c);
        uint64_t ref = take_node(st);
        if (store_write(st, ref, node_key1, phrase, key_text_len)) return 1;
        table[s] = ref;
        c->distinct++;
        return 0;
    }

    // Search, remembering the way down as (node, child offset) pairs.
    uint64_t *path = rip_stack;
    uint32_t npairs = 0;
    uint64_t x = table[s];
    for (;;) {
        if (store_load(st, x, node)) return 1;
        uint32_t go;
        int c1 = compare_key(node + node_key1, phrase);
        if (c1 > 0) {
            c->attempts++;
            go = node_child0;
        } else if (c1 == 0) {
            count_once_more(node + node_key1);
            return store_write(st, x, 0, node, tree_node_size);
        } else if (slot_empty(node + node_key2)) {
            c->attempts++;
            go = node_child1;
        } else {
            int c2 = compare_key(node + node_key2, phrase);
            if (c2 == 0) {
                count_once_more(node + node_key2);
                c->attempts++;
                return store_write(st, x, 0, node, tree_node_size);
            }
            c->attempts += 2;
            go = c2 > 0 ? node_child1 : node_child2;
        }
        if (npairs == path_pairs_max) {
            puts("\nTumblewick: Failure! 'B-tree order 3' simulated stack overflow!");
            return 13;
        }
        path[2 * npairs] = x;
        path[2 * npairs + 1] = go;
        npairs++;
        uint64_t child = load64le(node + go);
        if (child == 0) break;
        x = child;
    }

    // A miss: the phrase joins the leaf on top of the path.
    c->attempts--;
    c->distinct++;
    uint32_t j = npairs - 1;
    uint64_t leaf = path[2 * j];
    uint32_t o = static_cast<uint32_t>(path[2 * j + 1]);

    if (slot_empty(node + node_key2)) {
        if (o == node_child0) {
            memcpy(node + node_key2, node + node_key1, key_slot_size);
            memcpy(node + node_key1, phrase, key_slot_size);
            return store_write(st, leaf, 0, node, tree_node_size);
        }
        return store_write(st, leaf, node_key2, phrase, key_slot_size);
    }

    // Leaf split: smallest stays, middle rises, largest goes to the new node.
    if (!store_has_room(st)) return store_full(st, c);
    uint8_t rising[key_slot_size];
    uint8_t right_key[key_slot_size];
    if (o == node_child0) {
        memcpy(rising, node + node_key1, key_slot_size);
        memcpy(node + node_key1, phrase, key_slot_size);
        memcpy(right_key, node + node_key2, key_slot_size);
    } else if (o == node_child1) {
        memcpy(rising, phrase, key_slot_size);
        memcpy(right_key, node + node_key2, key_slot_size);
    } else {
        memcpy(rising, node + node_key2, key_slot_size);
        memcpy(right_key, phrase, key_slot_size);
    }
    node[node_key2] = 0;
    uint64_t right = take_node(st);
    if (store_write(st, leaf, 0, node, tree_node_size) || store_write(st, right, node_key1, right_key, key_slot_size))
        return 1;

    // Carry (rising, right) up until a parent has room or a new root is made.
    while (j > 0) {
        uint64_t parent = path[2 * (j - 1)];
        o = static_cast<uint32_t>(path[2 * (j - 1) + 1]);
        if (store_load(st, parent, node)) return 1;
        uint8_t *k1 = node + node_key1;
        uint8_t *k2 = node + node_key2;
        if (slot_empty(k2)) {
            if (o == node_child0) {
                memcpy(k2, k1, key_slot_size);
                memcpy(k1, rising, key_slot_size);
                memcpy(node + node_child2, node + node_child1, 8);
                store64le(node + node_child1, right);
            } else {
                memcpy(k2, rising, key_slot_size);
                store64le(node + node_child2, right);
            }
            return store_write(st, parent, 0, node, tree_node_size);
        }

        if (!store_has_room(st)) return store_full(st, c);
        uint8_t sib[tree_node_size];
        memset(sib, 0, sizeof sib);
        uint8_t up[key_slot_size];
        if (o == node_child0) {
            memcpy(up, k1, key_slot_size);
            memcpy(k1, rising, key_slot_size);
            memcpy(sib + node_key1, k2, key_slot_size);
            memcpy(sib + node_child0, node + node_child1, 8);
            memcpy(sib + node_child1, node + node_child2, 8);
            store64le(node + node_child1, right);
        } else if (o == node_child1) {
            memcpy(up, rising, key_slot_size);
            memcpy(sib + node_key1, k2, key_slot_size);
            store64le(sib + node_child0, right);
            memcpy(sib + node_child1, node + node_child2, 8);
        } else {
            memcpy(up, k2, key_slot_size);
            memcpy(sib + node_key1, rising, key_slot_size);
            memcpy(sib + node_child0, node + node_child2, 8);
            store64le(sib + node_child1, right);
        }
        // The parent keeps its child2 word: it means nothing in a one-key node.
        k2[0] = 0;
        uint64_t sibling = take_node(st);
        if (store_write(st, parent, 0, node, tree_node_size) || store_write(st, sibling, 0, sib, tree_node_size))
            return 1;
        memcpy(rising, up, key_slot_size);
        right = sibling;
        j--;
    }

    // The root split: a new root over the old one and its new sibling.
    if (!store_has_room(st)) return store_full(st, c);
    uint64_t root = take_node(st);
    uint8_t kids[16];
    store64le(kids, table[s]);
    store64le(kids + 8, right);
    if (store_write(st, root, 0, kids, 16) || store_write(st, root, node_key1, rising, key_slot_size)) return 1;
    table[s] = root;
    return 0;
}
