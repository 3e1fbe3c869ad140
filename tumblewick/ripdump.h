// Writing the pass's phrases to the phrase list and its statistics to the log.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "ripstore.h"

// Walks and clears every tree of the pass, appending its phrases to out_name:
// with counts for method 'Y'/'Z', every distinct phrase for 'y'/'z'.
// Returns 0, 1 (a file failed) or 13 (walk stack overflow).
int dump_pass(const char *out_name, char method, uint32_t pass, node_store *st, const uint64_t *table,
              pass_counters *c, time_t pass_start, FILE *log);
