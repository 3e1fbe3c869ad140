// Order-3 B-trees (2-3 trees) of phrases hung from the slot table, with their
// nodes in a memory block or in the swap file.
#pragma once
#include <cstdint>
#include <cstdio>

#ifndef BB
#error "BB, the building-block size in bytes, is set by the build"
#endif

// Phrase text: two hex digits per byte.
constexpr uint32_t key_text_len = 2 * BB;
// key_slot: text, NUL terminator, 32-bit count of occurrences beyond the first.
constexpr uint32_t key_slot_size = key_text_len + 5;
constexpr uint32_t key_count_at = key_text_len + 1;
// tree_node: child0, child1, child2 (64-bit references), key1, key2.
constexpr uint32_t node_child0 = 0;
constexpr uint32_t node_child1 = 8;
constexpr uint32_t node_child2 = 16;
constexpr uint32_t node_key1 = 24;
constexpr uint32_t node_key2 = node_key1 + key_slot_size;
constexpr uint32_t tree_node_size = node_key2 + key_slot_size;
static_assert(tree_node_size == 34 + 4 * BB, "tree_node layout");

constexpr uint32_t count_limit = 999999999;

constexpr uint32_t slot_bits = 24;
constexpr uint64_t slot_count = 1ull << slot_bits;
constexpr uint64_t slot_block_size = (slot_count * 8) + 65;
constexpr uint32_t pass_count = 128;
constexpr uint32_t pass_shift = 17;  // slot >> 17 is the pass of the slot

// Path stack of (node, child offset) pairs; the walk uses the same area.
constexpr uint32_t stack_words = 24576;
constexpr uint32_t path_pairs_max = stack_words / 2;
extern uint64_t rip_stack[stack_words];

constexpr uint64_t swap_header_size = 14;
extern const char *const swap_name;

enum { store_memory = 1, store_swap = 2 };

// Counters of one pass.
struct pass_counters {
    uint64_t phrases;
    uint64_t distinct;
    uint64_t bytes;
    uint64_t attempts;
    uint64_t trees;
    uint64_t nodes;
    uint32_t depth;
    uint64_t keys_shaken;
};

struct node_store {
    int kind;
    uint8_t *block;      // memory store: the allocated block
    FILE *swap;          // swap store: the open swap file
    uint64_t size;       // bytes of the block or of the file
    uint64_t base;       // memory: aligned address of the first node; swap: 0
    uint64_t end;        // one past the last usable byte (address or offset)
    uint64_t next_free;  // where the next node goes
    int64_t buffer_kib;  // the size argument, for the failure lines
    FILE *log;           // gets the failure lines when the store is full
};

// Set up one pass's store of buffer_kib KiB: print the allocation line and
// return 0, or print the failure and return 1.
int store_open_memory(node_store *st, int64_t buffer_kib, FILE *log);
int store_open_swap(node_store *st, int64_t buffer_kib, FILE *log);
// Releases the store; the swap file stays on disk. Returns 0 or 1.
int store_close(node_store *st);

// KiB this pass used, plus one.
uint64_t store_used_kib(const node_store *st);

// Node access: returns 0, or prints the failure and returns 1.
int store_load(node_store *st, uint64_t ref, uint8_t *node);
int store_write(node_store *st, uint64_t ref, uint32_t at, const uint8_t *src, uint32_t len);
int store_clear_child(node_store *st, uint64_t ref, uint32_t child);

// Counts one occurrence of the phrase (a key_slot with zero count) in the tree
// of slot s. Returns 0, 1 (store full, I/O failure) or 13 (path stack overflow).
int store_insert(node_store *st, uint64_t *table, uint32_t s, const uint8_t *phrase, pass_counters *c);
