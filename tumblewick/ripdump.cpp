#include "ripdump.h"

#include <unistd.h>

#include <cstdlib>

#include "riphelp.h"
#include "ripio.h"

const phrase_list *run_list = nullptr;

static int cannot_create(const char *name)
{
    printf("Tumblewick: Can't create file %s \n", name);
    return 1;
}

int list_create(phrase_list *pl, const char *out_name)
{
    pl->name = out_name;
    struct stat sb;
    bool exists = stat(out_name, &sb) == 0;
    if (exists && !S_ISREG(sb.st_mode)) {
        pl->f = fopen(out_name, "wb+");
        return pl->f == nullptr ? cannot_create(out_name) : 0;
    }
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = 0666 & ~mask;
    pl->target = out_name;
    if (exists) {
        pl->existed = true;
        pl->dev = sb.st_dev;
        pl->ino = sb.st_ino;
        mode = sb.st_mode & 07777;
        // A link to the list stays a link: the file it names is replaced.
        struct stat lsb;
        if (lstat(out_name, &lsb) == 0 && S_ISLNK(lsb.st_mode)) {
            char *real = realpath(out_name, nullptr);
            if (real != nullptr) pl->target = real;
            free(real);
        }
    }
    size_t slash = pl->target.rfind('/');
    pl->tmp = (slash == std::string::npos ? std::string() : pl->target.substr(0, slash + 1)) + ".Tumblewick-XXXXXX";
    int fd = mkstemp(&pl->tmp[0]);
    if (fd < 0) {
        pl->tmp.clear();
        return cannot_create(out_name);
    }
    if (fchmod(fd, mode) != 0 || (pl->f = fdopen(fd, "wb+")) == nullptr) {
        close(fd);
        list_discard(pl);
        return cannot_create(out_name);
    }
    return 0;
}

int list_commit(phrase_list *pl)
{
    FILE *f = pl->f;
    pl->f = nullptr;
    bool ok = fclose(f) == 0 && (pl->tmp.empty() || rename(pl->tmp.c_str(), pl->target.c_str()) == 0);
    if (ok) {
        pl->tmp.clear();
        return 0;
    }
    list_discard(pl);
    printf("Tumblewick: Can't write file %s \n", pl->name);
    return 1;
}

void list_discard(phrase_list *pl)
{
    if (pl->f != nullptr) fclose(pl->f);
    pl->f = nullptr;
    if (!pl->tmp.empty()) unlink(pl->tmp.c_str());
    pl->tmp.clear();
}

int refuse_listed_file(const char *name, const struct stat *sb)
{
    const phrase_list *pl = run_list;
    if (pl == nullptr || !pl->existed || sb->st_dev != pl->dev || sb->st_ino != pl->ino) return 0;
    printf("Tumblewick: OutFile %s is the listed file %s, refusing to overwrite it \n", pl->name, name);
    return 1;
}

struct dump_run {
    const char *out_name;
    FILE *out;
    char method;
    node_store *st;
    pass_counters *c;
};

static int cannot_write(const char *name)
{
    printf("Tumblewick: Can't write file %s \n", name);
    return 1;
}

static int emit_key(dump_run *d, const uint8_t *key)
{
    uint32_t count = load32le(key + key_count_at);
    uint64_t occurrences = count == count_limit ? count_limit : static_cast<uint64_t>(count) + 1;
    char num[fmt_buffer_size];
    int n = 0;
    if ((d->method == 'Y' || d->method == 'Z') && occurrences > 1)
        n = fprintf(d->out, "%s\t%.*s\r\n", padded_tail(format_grouped_padded(occurrences, num, 10), 11),
                    static_cast<int>(key_text_len), reinterpret_cast<const char *>(key));
    else if (d->method == 'y' || d->method == 'z')
        n = fprintf(d->out, "%.*s\r\n", static_cast<int>(key_text_len), reinterpret_cast<const char *>(key));
    d->c->keys_shaken += 2;
    return n < 0 ? cannot_write(d->out_name) : 0;
}

// Post-order walk, children from child2 down to child0; each child word is
// cleared as it is taken, so every node is emitted once.
static int walk_tree(dump_run *d, uint64_t root)
{
    uint64_t *stack = rip_stack;
    uint32_t n = 0;
    uint8_t node[tree_node_size];
    uint64_t x = root;
    for (;;) {
        if (n == stack_words) {
            puts("\nTumblewick: Failure! B-tree simulated stack overflow, too high B-tree!");
            return 13;
        }
        stack[n++] = x;
        if (store_load(d->st, x, node)) return 1;
        // A one-key node's child2 word is stale and may name another node's child.
        if (node[node_key2] == 0 && load64le(node + node_child2) != 0) {
            if (store_clear_child(d->st, x, node_child2)) return 1;
            store64le(node + node_child2, 0);
        }
        uint32_t child = load64le(node + node_child2) != 0   ? node_child2
                         : load64le(node + node_child1) != 0 ? node_child1
                         : load64le(node + node_child0) != 0 ? node_child0
                                                             : 1;
        if (child != 1) {
            if (store_clear_child(d->st, x, child)) return 1;
            x = load64le(node + child);
            continue;
        }

        if (n > d->c->depth) d->c->depth = n;
        for (;;) {
            if (n == 0) return 0;
            uint64_t y = stack[--n];
            if (store_load(d->st, y, node)) return 1;
            if (load64le(node + node_child0) != 0 || load64le(node + node_child1) != 0 ||
                load64le(node + node_child2) != 0) {
                x = y;
                break;
            }
            if (emit_key(d, node + node_key1)) return 1;
            if (node[node_key2] != 0 && emit_key(d, node + node_key2)) return 1;
            d->c->nodes++;
        }
    }
}

int dump_pass(phrase_list *pl, char method, uint32_t pass, node_store *st, const uint64_t *table,
              pass_counters *c, time_t pass_start, FILE *log)
{
    char a[fmt_buffer_size];
    uint64_t el = seconds_since(pass_start);
    printf("Bytes per second performance: %sB/s\n", format_grouped(c->bytes / el, a, 10));
    printf("Phrases per second performance: %sP/s\n", format_grouped(c->phrases / el, a, 10));
    printf("Time for putting phrases into trees: %lld second(s)\n", static_cast<long long>(el));
    time_t dump_start = time(nullptr);

    dump_run d = {pl->name, pl->f, method, st, c};
    char b[fmt_buffer_size];
    const uint64_t group = 16384;  // slots per progress line
    for (uint64_t g = 0; g < slot_count; g += group) {
        uint64_t del = seconds_since(dump_start);
        printf("Flushing UNsorted phrases: %s%%; Shaking trees performance: %sP/s\r",
               padded_tail(format_grouped_padded(g * 100 >> 24, a, 10), 3),
               padded_tail(format_grouped_padded(c->keys_shaken / del, b, 10), 10));
        // Only this pass's slots can hold a tree; the rest of the table stays zero.
        if (g >> pass_shift != pass) continue;
        for (uint64_t s = g; s < g + group; s++) {
            if (table[s] == 0) continue;
            c->trees++;
            int rc = walk_tree(&d, table[s]);
            if (rc != 0) return rc;
        }
    }
    if (fflush(d.out) != 0 || ferror(d.out)) return cannot_write(pl->name);

    uint64_t del = seconds_since(dump_start);
    printf("Flushing UNsorted phrases: %s%%; Shaking trees performance: %sP/s\n",
           padded_tail(format_grouped_padded(100, a, 10), 3),
           padded_tail(format_grouped_padded(c->keys_shaken / del, b, 10), 10));
    printf("Time for shaking phrases from trees: %lld second(s)\n", static_cast<long long>(del));

    uint32_t height = c->depth - 1;  // 0 - 1 wraps for a pass without trees
    if (log_printf(log, "Number Of Hash Collisions(Distinct WORDs - Number Of Trees): %s\n",
                   format_grouped(c->distinct - c->trees, a, 10)) ||
        log_printf(log, "Number Of Trees(GREATER THE BETTER): %s\n", format_grouped(c->trees, a, 10)) ||
        log_printf(log, "Number Of LEAFs(littler THE BETTER) not counting ROOT LEAFs: %s\n",
                   format_grouped(c->nodes - c->trees, a, 10)) ||
        log_printf(log, "Highest Tree not counting ROOT Level i.e. CORONA levels(littler THE BETTER): %s\n",
                   format_grouped(height, a, 10)) ||
        log_printf(log, "Used value for third parameter in KB: %s\n",
                   format_grouped(static_cast<uint64_t>(st->buffer_kib), a, 10)) ||
        log_printf(log, "Use next time as third parameter: %s\n", format_grouped(store_used_kib(st), a, 10)) ||
        log_printf(log, "Total Attempts to Find/Put WORDs into B-trees order 3: %s\n",
                   format_grouped(c->attempts, a, 10)))
        return 1;
    return 0;
}
