// Writing the pass's phrases to the phrase list and its statistics to the log.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "ripstore.h"

// The phrase list of a run. It is written to a temporary file beside OutFile
// and renamed onto it when the run succeeds, so that a failed run leaves any
// earlier list as it was; an OutFile that is a device is written directly.
struct phrase_list {
    const char *name;    // OutFile as given, for the messages
    FILE *f;
    std::string tmp;     // the temporary file, empty when writing directly
    std::string target;  // what the temporary file replaces (a link is followed)
    bool existed;        // OutFile was there before the run, with this identity
    dev_t dev;
    ino_t ino;
};

// The run's phrase list, once created; listed files are checked against it.
extern const phrase_list *run_list;

// 0, or 1 after "Tumblewick: Can't create file %s \n".
int list_create(phrase_list *pl, const char *out_name);
// Puts the finished list in place: 0, or 1 after "Tumblewick: Can't write file %s \n".
int list_commit(phrase_list *pl);
// Closes and removes the temporary file of a failed run.
void list_discard(phrase_list *pl);

// 1 after refusing the listed file name (status sb) when it is OutFile
// itself, which the run would replace; else 0.
int refuse_listed_file(const char *name, const struct stat *sb);

// Walks and clears every tree of the pass, appending its phrases to the list:
// with counts for method 'Y'/'Z', every distinct phrase for 'y'/'z'.
// Returns 0, 1 (a file failed) or 13 (walk stack overflow).
int dump_pass(phrase_list *pl, char method, uint32_t pass, node_store *st, const uint64_t *table,
              pass_counters *c, time_t pass_start, FILE *log);
