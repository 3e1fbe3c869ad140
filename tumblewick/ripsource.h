// Reading the listed files and turning every run of BB bytes into a hex phrase.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "ripstore.h"

constexpr uint32_t read_block_size = 131072;

// Slot 0 .. 2^24-1 of a phrase of key_text_len characters, hashed from its
// text; the reading loop gets the same slots from the raw bytes (riphash.h).
uint32_t phrase_hash(const uint8_t *text);

// One pass over the list: every phrase is counted, those whose slot belongs to
// the pass go into the trees. Returns 0, 1 (a file or the store failed) or 13.
int source_pass(FILE *list, uint64_t list_size, const char *list_name, uint32_t pass, node_store *st,
                uint64_t *table, pass_counters *c, time_t pass_start);
