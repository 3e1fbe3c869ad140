#include "ripdrive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "ripdump.h"
#include "riphelp.h"
#include "ripsource.h"
#include "ripstore.h"

static const char *const log_name = "Tumblewick.LOG";

int64_t parse_size_argument(const char *text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (isspace(*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
    uint64_t v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        uint32_t d = *p - '0';
        v = v > (limit - d) / 10 ? limit : v * 10 + d;
    }
    if (!negative) return static_cast<int64_t>(v);
    return v == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(v);
}

char tree_method(char letter)
{
    signed char folded = static_cast<signed char>(letter & ~0x20);
    return folded == 'Y' || folded == 'Z' ? static_cast<char>(folded) : 0;
}

static void print_help()
{
    puts("");
    puts("Tumblewick_BBhex: notes");
    puts("Note1: Every run of BB consecutive bytes of every listed file becomes one phrase of 2*BB hex digits.");
    puts("Note2: Phrases are counted in order-3 B-trees under a 2^24-slot hash, 1/128 of the slots per pass.");
    puts("Note3: The trees live in RAM (Y, y) or in the swap file Tumblewick_64bit.swp (Z, z).");
    puts("");
    puts("Usage: Tumblewick InFile OutFile [BufferSize] [SortMethod] [TreeMethod]");
    puts("      <InFile>: Input file with files for Tumblewicking, in WINDOWS console");
    puts("                you can use: dir *.txt /b/s>Tumblewick.lst, here: find . -name '*.txt' >Tumblewick.lst");
    puts("      <OutFile>: Output WORDLIST(sorted since r.9, CRLF) file");
    puts("      <BufferSize>: Optional Dynamic RAM buffer in KB, default(and minimum");
    puts("                    in the same time) is 1023, i.e. omit or specify greater one");
    puts("      <SortMethod>: Optional Sort Method, default is 'D',");
    puts("                    A - InsertionSort");
    puts("                    B - InsertionX26Sort");
    puts("                    C - MultikeyQuickSort");
    puts("                    D - MultikeyQuickSortX26Sort");
    puts("      <TreeMethod>: Optional Tree Method, default is 'X',");
    puts("                    X - Binary-Search-Trees");
    puts("                    y - B-Trees of order 3, INTERNAL/fast memory digitless i.e. no repetitions, 64bit "
         "addressing!");
    puts("                    Y - B-Trees of order 3, INTERNAL/fast memory, 64bit addressing!");
    puts("                    z - B-Trees of order 3, EXTERNAL/slow memory digitless i.e. no repetitions, 64bit "
         "addressing!");
    puts("                    Z - B-Trees of order 3, EXTERNAL/slow memory, 64bit addressing!");
    puts("");
    puts("Have a nice Tumblewicking.");
    puts("");
    puts("Tumblewick_BBhex, revision A, Building-Blocks-HEX-dumper.");
}

static void print_banner()
{
    char a[fmt_buffer_size], b[fmt_buffer_size];
    printf("Tumblewick_BBhex (Fast-In-Future Greedy Building-Block-Ripper), subrev. B, BB = %d.\n", BB);
    printf("Tumblewick_%s (Fast-In-Future Greedy n-gram-Ripper), rev. 15FIXFIXfix, written by Tembrask.\n", "quillane");
    printf("Purpose: Rips all distinct %d-grams (%d-word phrases) with length 1..31 chars from incoming texts.\n", 1, 1);
    puts("Feature1: All words within x-lets/n-grams are in range 1..31 chars inclusive.");
    printf("Feature2: In this revision %sMB 1-way hash is used which results in %s external B-Trees of order 3.\n",
           format_grouped(128, a, 10), format_grouped(slot_count, b, 10));
    printf("Feature3: In this revision, %s passes are to be made.\n", format_grouped(pass_count, a, 10));
    puts("Feature4: If the external memory has latency 99+microseconds then !(look no further), IOPS(seek-time) "
         "rules.");
}

// Truncating the output list must never destroy the list of inputs.
static bool same_file(const char *a, const char *b)
{
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

struct run_totals {
    uint64_t memory_kib;
    uint64_t distinct;
    uint64_t last_phrases;
};

struct pass_files {
    FILE *list;
    FILE *log;
    uint8_t *table_block;
    node_store st;
    bool store_open;
};

// Set once a pass has created the swap file, which a failed run removes.
static bool swap_made = false;

static int close_pass(pass_files *pf)
{
    int rc = 0;
    free(pf->table_block);
    pf->table_block = nullptr;
    if (pf->store_open && store_close(&pf->st) != 0) rc = 1;
    pf->store_open = false;
    if (pf->log != nullptr && fclose(pf->log) != 0 && rc == 0) {
        puts("Tumblewick: Can't write file Tumblewick.LOG.");
        rc = 1;
    }
    pf->log = nullptr;
    if (pf->list != nullptr) fclose(pf->list);
    pf->list = nullptr;
    return rc;
}

static int run_pass(int argc, char **argv, uint32_t pass, pass_files *pf, phrase_list *out, run_totals *t)
{
    const char *in_name = argv[1];
    printf("Pass #%lu of %lu:\n", static_cast<unsigned long>(pass + 1), static_cast<unsigned long>(pass_count));

    pf->list = fopen(in_name, "rb");
    if (pf->list == nullptr) {
        printf("Tumblewick: Can't open file %s \n", in_name);
        return 1;
    }
    off_t list_end;
    if (fseeko(pf->list, 0, SEEK_END) != 0 || (list_end = ftello(pf->list)) < 0 ||
        fseeko(pf->list, 0, SEEK_SET) != 0) {
        printf("Tumblewick: Can't read file %s \n", in_name);
        return 1;
    }
    uint64_t list_size = static_cast<uint64_t>(list_end);
    printf("Size of input file with files for Tumblewicking: %llu\n", static_cast<unsigned long long>(list_size));

    pf->log = fopen(log_name, "a+");
    if (pf->log == nullptr) {
        puts("Tumblewick: Can't open file Tumblewick.LOG.");
        return 1;
    }

    int64_t buffer_kib = 527;
    char letter = 0;
    if (argc >= 4) {
        buffer_kib = parse_size_argument(argv[3]);
        letter = argv[argc - 1][0];
    }
    if (buffer_kib < 1023) buffer_kib = 1023;
    char method = tree_method(letter);
    if (method == 0) {
        puts("Tumblewick: In this particular revision 'x' option is disabled.");
        return 1;
    }

    char num[fmt_buffer_size];
    printf("Allocating HASH memory %s bytes ... ", format_grouped(slot_block_size, num, 10));
    // calloc gives the zeroed table without touching pages no tree will use.
    pf->table_block = static_cast<uint8_t *>(calloc(1, slot_block_size));
    if (pf->table_block == nullptr) {
        puts("\nTumblewick: Needed memory allocation denied!\n");
        return 1;
    }
    puts("OK");
    uint64_t *table = reinterpret_cast<uint64_t *>((reinterpret_cast<uintptr_t>(pf->table_block) & ~uintptr_t(63)) + 64);

    int rc = method == 'Y' ? store_open_memory(&pf->st, buffer_kib, pf->log)
                           : store_open_swap(&pf->st, buffer_kib, pf->log);
    pf->store_open = true;
    if (pf->st.swap != nullptr) swap_made = true;
    if (rc != 0) return rc;
    puts("OK");

    if (log_printf(pf->log, "Tumblewick report:\n")) return 1;
    time_t pass_start = time(nullptr);
    pass_counters c = {};

    rc = source_pass(pf->list, list_size, in_name, pass, &pf->st, table, &c, pass_start);
    if (rc != 0) return rc;
    rc = dump_pass(out, letter, pass, &pf->st, table, &c, pass_start, pf->log);
    if (rc != 0) return rc;

    uint64_t used = store_used_kib(&pf->st);
    rc = close_pass(pf);
    if (rc != 0) return rc;
    puts("Tumblewick: Current pass done.");

    t->memory_kib += used;
    t->distinct += c.distinct;
    t->last_phrases = c.phrases;
    return 0;
}

int rip_main(int argc, char **argv)
{
    // Progress lines end in a carriage return; on a terminal show them at once.
    if (isatty(fileno(stdout))) setvbuf(stdout, nullptr, _IONBF, 0);
    print_banner();
    if (argc < 3 || argc > 6) {
        print_help();
        return 1;
    }
    time_t run_start = time(nullptr);

    const char *in_name = argv[1];
    const char *out_name = argv[2];
    if (same_file(in_name, out_name)) {
        printf("Tumblewick: OutFile %s is the InFile itself, refusing to overwrite it \n", out_name);
        return 1;
    }
    phrase_list out = {};
    if (list_create(&out, out_name) != 0) return 1;
    run_list = &out;

    run_totals t = {};
    swap_made = false;
    int rc = 0;
    for (uint32_t pass = 0; pass < pass_count && rc == 0; pass++) {
        pass_files pf = {};
        rc = run_pass(argc, argv, pass, &pf, &out, &t);
        if (rc != 0) close_pass(&pf);
    }
    if (rc == 0) rc = list_commit(&out);
    run_list = nullptr;
    if (rc != 0) {
        // A failed run leaves neither a partial list nor its swap file.
        list_discard(&out);
        if (swap_made) remove(swap_name);
        return rc;
    }

    char a[fmt_buffer_size];
    uint64_t el = seconds_since(run_start);
    printf("\nTotal memory needed for one pass: %sKB\n", format_grouped(t.memory_kib, a, 10));
    printf("Total distinct phrases: %s\n", format_grouped(t.distinct, a, 10));
    printf("Total time: %lld second(s)\n", static_cast<long long>(el));
    printf("Total performance: %sP/s i.e. phrases per second\n", format_grouped(t.last_phrases / el, a, 10));
    puts("Tumblewick: Done.");
    return 0;
}
