// Core of the ripper, built for one BB per test program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <algorithm>
#include <string>
#include <vector>

#include "ripdrive.h"
#include "ripdump.h"
#include "riphelp.h"
#include "ripio.h"
#include "ripsource.h"
#include "ripstore.h"

namespace {

std::string hex_of(const std::vector<uint8_t> &bytes)
{
    static const char d[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : bytes) s += {d[b >> 4], d[b & 15]};
    return s;
}

// A phrase as the phrase source hands it over: text, NUL, zero count.
std::vector<uint8_t> window_of(const std::string &text)
{
    std::vector<uint8_t> w(key_slot_size, 0);
    memcpy(w.data(), text.data(), key_text_len);
    return w;
}

// The k-th phrase in key order: "0...0" followed by a 4-digit decimal tail.
std::string nth_phrase(int k)
{
    std::string s(key_text_len, '0');
    std::string tail = std::to_string(k);
    if (tail.size() > key_text_len) tail = tail.substr(tail.size() - key_text_len);
    s.replace(s.size() - tail.size(), tail.size(), tail);
    return s;
}

std::string read_file(const std::string &name)
{
    std::string s;
    FILE *f = fopen(name.c_str(), "rb");
    if (f == nullptr) return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

// Each test works in a fresh folder: the swap store lives in the working directory.
class Ripper : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/ripcoreXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(getcwd(old_, sizeof old_), old_);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        block_ = static_cast<uint8_t *>(calloc(1, slot_block_size));
        ASSERT_NE(block_, nullptr);
        table_ = reinterpret_cast<uint64_t *>((reinterpret_cast<uintptr_t>(block_) & ~uintptr_t(63)) + 64);
        log_ = tmpfile();
        ASSERT_NE(log_, nullptr);
    }
    void TearDown() override
    {
        free(block_);
        if (log_ != nullptr) fclose(log_);
        EXPECT_EQ(chdir(old_), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    int open_store(node_store *st, int kind, int64_t kib = 1023)
    {
        memset(table_, 0, slot_count * 8);
        c_ = pass_counters{};
        return kind == store_memory ? store_open_memory(st, kib, log_) : store_open_swap(st, kib, log_);
    }
    int insert(node_store *st, uint32_t slot, const std::string &text)
    {
        std::vector<uint8_t> w = window_of(text);
        return store_insert(st, table_, slot, w.data(), &c_);
    }
    // Runs the dump of the pass holding `slot`; returns the phrase list.
    std::string dump(node_store *st, uint32_t slot, char method)
    {
        phrase_list pl = {};
        EXPECT_EQ(list_create(&pl, "list.txt"), 0);
        EXPECT_EQ(dump_pass(&pl, method, slot >> pass_shift, st, table_, &c_, time(nullptr), log_), 0);
        EXPECT_EQ(list_commit(&pl), 0);
        return read_file("list.txt");
    }
    std::string log_text()
    {
        fflush(log_);
        rewind(log_);
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, log_)) > 0) s.append(buf, n);
        return s;
    }
    std::vector<uint8_t> node_at(node_store *st, uint64_t ref)
    {
        std::vector<uint8_t> n(tree_node_size);
        EXPECT_EQ(store_load(st, ref, n.data()), 0);
        return n;
    }
    static std::string key1_of(const std::vector<uint8_t> &n)
    {
        return std::string(reinterpret_cast<const char *>(n.data() + node_key1), key_text_len);
    }
    static std::string key2_of(const std::vector<uint8_t> &n)
    {
        if (n[node_key2] == 0) return "";
        return std::string(reinterpret_cast<const char *>(n.data() + node_key2), key_text_len);
    }
    static uint64_t child(const std::vector<uint8_t> &n, int i) { return load64le(n.data() + 8 * i); }

    std::string dir_;
    char old_[4096];
    uint8_t *block_ = nullptr;
    uint64_t *table_ = nullptr;
    FILE *log_ = nullptr;
    pass_counters c_ = {};
};

const int both_stores[] = {store_memory, store_swap};

TEST(PhraseHash, SlotsOfKnownPhrases)
{
    struct Case {
        int bb;
        uint32_t zeros, ones, counting, linefeeds;  // 00.., FF.., 00 01 02 .., 0A..
    };
    const Case cases[] = {
        {1, 0xD308C0, 0x15D120, 0xD308C0, 0xBBBCA8},  {2, 0x439950, 0x075532, 0x437050, 0x2B5438},
        {3, 0xE6B973, 0x6EB6AB, 0x3F91AA, 0x5AA2CF},  {4, 0xB85BFD, 0xA40A09, 0x102355, 0x1FF554},
        {8, 0xC49201, 0xDB144E, 0xE1C824, 0x7C78B9},  {29, 0x64F7F7, 0x4F2432, 0x1F0676, 0xE1051C},
        {64, 0xF5AC30, 0xC9F78C, 0x9DEA10, 0xCB050E},
    };
    int seen = 0;
    for (const Case &c : cases) {
        if (c.bb != BB) continue;
        seen++;
        std::vector<uint8_t> counting(BB);
        for (int i = 0; i < BB; i++) counting[i] = static_cast<uint8_t>(i);
        EXPECT_EQ(phrase_hash(window_of(std::string(key_text_len, '0')).data()), c.zeros);
        EXPECT_EQ(phrase_hash(window_of(std::string(key_text_len, 'F')).data()), c.ones);
        EXPECT_EQ(phrase_hash(window_of(hex_of(counting)).data()), c.counting);
        std::string lf;
        for (int i = 0; i < BB; i++) lf += "0A";
        EXPECT_EQ(phrase_hash(window_of(lf).data()), c.linefeeds);
    }
    if (seen == 0) GTEST_SKIP() << "no golden slots for BB " << BB;
}

TEST(Layout, SizesFollowBB)
{
    EXPECT_EQ(key_slot_size, 2u * BB + 5);
    EXPECT_EQ(tree_node_size, 34u + 4 * BB);
    if (BB == 29) EXPECT_EQ(tree_node_size, 150u);
    if (BB == 1) EXPECT_EQ(tree_node_size, 38u);
    if (BB == 64) EXPECT_EQ(tree_node_size, 290u);
}

TEST_F(Ripper, ThreeInsertsSplitTheLeafIntoARootWithTwoLeaves)
{
    // Every order of three keys ends in the same tree: k2 over k1 and k3.
    const int orders[][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
    for (int kind : both_stores) {
        for (const auto &order : orders) {
            SCOPED_TRACE(testing::Message() << "store " << kind << " order " << order[0] << order[1] << order[2]);
            node_store st;
            ASSERT_EQ(open_store(&st, kind), 0);
            const uint32_t slot = 5u << pass_shift;
            for (int k : order) ASSERT_EQ(insert(&st, slot, nth_phrase(k)), 0);
            std::vector<uint8_t> root = node_at(&st, table_[slot]);
            EXPECT_EQ(key1_of(root), nth_phrase(2));
            EXPECT_EQ(key2_of(root), "");
            EXPECT_EQ(child(root, 2), 0u);
            EXPECT_EQ(key1_of(node_at(&st, child(root, 0))), nth_phrase(1));
            EXPECT_EQ(key1_of(node_at(&st, child(root, 1))), nth_phrase(3));
            EXPECT_EQ(c_.distinct, 3u);
            EXPECT_EQ(st.next_free - st.base - (kind == store_swap ? swap_header_size : 0), 3u * tree_node_size);
            std::string expect;
            for (int k : {3, 1, 2}) expect += nth_phrase(k) + "\r\n";
            EXPECT_EQ(dump(&st, slot, 'y'), expect);
            EXPECT_EQ(c_.trees, 1u);
            EXPECT_EQ(c_.nodes, 3u);
            EXPECT_EQ(c_.depth, 2u);
            store_close(&st);
        }
    }
}

TEST_F(Ripper, FiveInsertsMakeATwoKeyRoot)
{
    const int orders[][5] = {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {1, 3, 2, 4, 5}, {2, 4, 1, 3, 5}};
    for (int kind : both_stores) {
        for (const auto &order : orders) {
            node_store st;
            ASSERT_EQ(open_store(&st, kind), 0);
            const uint32_t slot = (9u << pass_shift) + 77;
            for (int k : order) ASSERT_EQ(insert(&st, slot, nth_phrase(k)), 0);
            std::vector<uint8_t> root = node_at(&st, table_[slot]);
            EXPECT_EQ(key1_of(root), nth_phrase(2));
            EXPECT_EQ(key2_of(root), nth_phrase(4));
            EXPECT_EQ(key1_of(node_at(&st, child(root, 0))), nth_phrase(1));
            EXPECT_EQ(key1_of(node_at(&st, child(root, 1))), nth_phrase(3));
            EXPECT_EQ(key1_of(node_at(&st, child(root, 2))), nth_phrase(5));
            std::string expect;
            for (int k : {5, 3, 1, 2, 4}) expect += nth_phrase(k) + "\r\n";
            EXPECT_EQ(dump(&st, slot, 'z'), expect);
            store_close(&st);
        }
    }
}

TEST_F(Ripper, AttemptsCountComparisonsBeyondTheFirst)
{
    struct Case {
        std::vector<int> keys;  // inserted in this order
        uint64_t attempts;
    };
    const Case cases[] = {
        {{5}, 0},           // empty slot
        {{5, 5}, 0},        // found as key1 of the root
        {{5, 7, 7}, 1},     // found as key2 of the root
        {{5, 7}, 0},        // a miss in a one-key root
        {{5, 7, 9}, 1},     // a miss past both keys: two comparisons, minus one
        {{5, 7, 6}, 1},     // a miss between the keys
        {{5, 7, 1}, 0},     // a miss below key1
    };
    for (const Case &c : cases) {
        node_store st;
        ASSERT_EQ(open_store(&st, store_memory), 0);
        for (int k : c.keys) ASSERT_EQ(insert(&st, 42, nth_phrase(k)), 0);
        EXPECT_EQ(c_.attempts, c.attempts) << c.keys.size() << " keys";
        store_close(&st);
    }
}

TEST_F(Ripper, CountsSaturateAtTheLimit)
{
    node_store st;
    ASSERT_EQ(open_store(&st, store_memory), 0);
    const uint32_t slot = 3u << pass_shift;
    ASSERT_EQ(insert(&st, slot, nth_phrase(1)), 0);
    ASSERT_EQ(insert(&st, slot, nth_phrase(2)), 0);
    // Set both counts just below the limit instead of a billion inserts.
    std::vector<uint8_t> n = node_at(&st, table_[slot]);
    store32le(n.data() + node_key1 + key_count_at, count_limit - 1);
    store32le(n.data() + node_key2 + key_count_at, count_limit - 2);
    ASSERT_EQ(store_write(&st, table_[slot], 0, n.data(), tree_node_size), 0);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(insert(&st, slot, nth_phrase(1)), 0);
        ASSERT_EQ(insert(&st, slot, nth_phrase(2)), 0);
    }
    n = node_at(&st, table_[slot]);
    EXPECT_EQ(load32le(n.data() + node_key1 + key_count_at), count_limit);
    EXPECT_EQ(load32le(n.data() + node_key2 + key_count_at), count_limit);
    EXPECT_EQ(dump(&st, slot, 'Y'), "999,999,999\t" + nth_phrase(1) + "\r\n999,999,999\t" + nth_phrase(2) + "\r\n");
    store_close(&st);
}

TEST_F(Ripper, CountedListSkipsPhrasesSeenOnce)
{
    node_store st;
    ASSERT_EQ(open_store(&st, store_swap), 0);
    const uint32_t slot = 127u << pass_shift;
    for (int k : {1, 2, 2, 3, 3, 3}) ASSERT_EQ(insert(&st, slot, nth_phrase(k)), 0);
    EXPECT_EQ(dump(&st, slot, 'Z'), "000,000,003\t" + nth_phrase(3) + "\r\n000,000,002\t" + nth_phrase(2) + "\r\n");
    store_close(&st);
}

// Many keys in one slot drive every split case, stale child2 words included;
// the dump must give each key once with its count.
TEST_F(Ripper, DeepTreeKeepsEveryKeyOnceInBothStores)
{
    uint32_t x = 7;
    std::vector<std::string> keys;
    std::map<std::string, int> counts;
    for (int i = 0; i < 3000; i++) {
        x = (x * 1103515245u + 12345u) & 0x7fffffffu;
        std::string k = nth_phrase(static_cast<int>((x >> 16) % 1500));
        keys.push_back(k);
        counts[k]++;
    }
    // Walk order (FNV-1a 64 of the counted list), attempts and height by BB.
    struct Golden {
        int bb;
        uint64_t list;
        uint64_t attempts;
        uint32_t depth;
    };
    const Golden goldens[] = {
        {1, 0x4369D25E427B7859ULL, 14437, 6},  {2, 0xD410DAA5924F974DULL, 24697, 8},
        {3, 0x3272696885FC77EDULL, 24697, 8},  {4, 0x53AE8042A031130DULL, 24697, 8},
        {8, 0x8F8E6649D1CFA10DULL, 24697, 8},  {29, 0xF20F3D5937F47EEDULL, 24697, 8},
        {64, 0x4CB5F8770637968DULL, 24697, 8},
    };
    const Golden *golden = nullptr;
    for (const Golden &g : goldens)
        if (g.bb == BB) golden = &g;
    const uint32_t slot = (64u << pass_shift) + 1;
    std::vector<std::vector<uint8_t>> images;
    std::string lists[2];
    for (int kind : both_stores) {
        node_store st;
        ASSERT_EQ(open_store(&st, kind, 4000), 0);
        for (const std::string &k : keys) ASSERT_EQ(insert(&st, slot, k), 0);
        EXPECT_EQ(c_.distinct, counts.size());

        // Node images match once memory addresses are read as swap offsets.
        uint64_t first = kind == store_memory ? st.base : swap_header_size;
        uint64_t used = st.next_free - first;
        std::vector<uint8_t> image;
        for (uint64_t at = 0; at < used; at += tree_node_size) {
            std::vector<uint8_t> n = node_at(&st, first + at);
            for (int i = 0; i < 3; i++) {
                uint64_t ch = child(n, i);
                if (kind == store_memory && ch != 0) store64le(n.data() + 8 * i, ch - st.base + swap_header_size);
            }
            image.insert(image.end(), n.begin(), n.end());
        }
        images.push_back(image);

        uint64_t attempts = c_.attempts;
        std::string list = dump(&st, slot, 'Y');
        if (golden != nullptr) {
            uint64_t h = 0xcbf29ce484222325ull;
            for (unsigned char ch : list) h = (h ^ ch) * 0x100000001b3ull;
            EXPECT_EQ(h, golden->list);
            EXPECT_EQ(attempts, golden->attempts);
            EXPECT_EQ(c_.depth, golden->depth);
        }
        lists[kind == store_memory ? 0 : 1] = list;
        std::map<std::string, int> seen;
        size_t pos = 0;
        while (pos < list.size()) {
            size_t end = list.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos);
            std::string line = list.substr(pos, end - pos);
            pos = end + 2;
            ASSERT_EQ(line.size(), 12 + key_text_len);
            std::string num = line.substr(0, 11);
            num.erase(std::remove(num.begin(), num.end(), ','), num.end());
            EXPECT_EQ(seen.count(line.substr(12)), 0u) << "written twice: " << line;
            seen[line.substr(12)] = std::stoi(num);
        }
        for (const auto &kv : counts) {
            if (kv.second > 1) EXPECT_EQ(seen[kv.first], kv.second) << kv.first;
            else EXPECT_EQ(seen.count(kv.first), 0u) << kv.first;
        }
        // The walk leaves no child word behind.
        for (uint64_t at = 0; at < used; at += tree_node_size) {
            std::vector<uint8_t> n = node_at(&st, first + at);
            EXPECT_EQ(child(n, 0) | child(n, 1) | child(n, 2), 0u);
        }
        store_close(&st);
    }
    EXPECT_EQ(images[0], images[1]);
    EXPECT_EQ(lists[0], lists[1]);
}

TEST_F(Ripper, StoreFullBoundary)
{
    for (int kind : both_stores) {
        node_store st;
        ASSERT_EQ(open_store(&st, kind), 0);
        fflush(log_);
        ASSERT_EQ(ftruncate(fileno(log_), 0), 0);
        rewind(log_);
        // A node is taken only while more than one node's size is left.
        uint64_t capacity = (st.end - st.next_free - 1) / tree_node_size;
        if (kind == store_swap) EXPECT_EQ(capacity, (1047566u - 14 - 1) / tree_node_size);
        if (kind == store_swap && BB == 29) EXPECT_EQ(capacity, 6983u);
        for (uint64_t i = 0; i < capacity; i++) {
            c_.phrases++;
            ASSERT_EQ(insert(&st, static_cast<uint32_t>(i), nth_phrase(1)), 0) << i;
        }
        c_.phrases++;
        EXPECT_EQ(insert(&st, static_cast<uint32_t>(capacity), nth_phrase(1)), 1);
        EXPECT_EQ(c_.distinct, capacity);
        char a[fmt_buffer_size], b[fmt_buffer_size];
        std::string expect = std::string("Word count: ") + format_grouped(capacity + 1, a, 10) + " of them " +
                             format_grouped(capacity, b, 10) + " distinct\n" + "Allocated memory: " +
                             (kind == store_memory ? "1,047,631" : "1,047,566") + " bytes\n" +
                             "Total Attempts to Find/Put WORDs into B-trees order 3: 0\n" +
                             "Used value for third parameter in KB: 1023\n" +
                             "Tumblewick: Failure! Increment 'Memory for each Letter' parameter(third one)!\n\n";
        EXPECT_EQ(log_text(), expect);
        store_close(&st);
    }
}

TEST_F(Ripper, SwapFileHeaderAndSize)
{
    struct Case {
        int64_t kib;
        uint64_t size;
    };
    const Case cases[] = {{1023, 1047566}, {2000, 2048014}, {4097, 4195342}};
    for (const Case &c : cases) {
        node_store st;
        ASSERT_EQ(open_store(&st, store_swap, c.kib), 0);
        ASSERT_EQ(insert(&st, 11, nth_phrase(7)), 0);
        ASSERT_EQ(store_close(&st), 0);
        std::string swap = read_file(swap_name);
        ASSERT_EQ(swap.size(), c.size);
        EXPECT_EQ(swap.substr(0, 14), std::string("TUMBLEWICKISH\x1A", 14));
        // The first node's key1 text starts at 14 + 24.
        EXPECT_EQ(swap.substr(38, key_text_len), nth_phrase(7));
        EXPECT_EQ(swap.find_first_not_of('\0', 38 + key_text_len), std::string::npos);
    }
}

TEST_F(Ripper, MemoryNeedCountsUsedKibPlusOne)
{
    node_store st;
    ASSERT_EQ(open_store(&st, store_memory), 0);
    EXPECT_EQ(store_used_kib(&st), 1u);
    uint32_t n = 0;
    while (st.next_free - st.base + 1 < 1024) ASSERT_EQ(insert(&st, n++, nth_phrase(1)), 0);
    EXPECT_EQ(store_used_kib(&st), 2u);
    store_close(&st);
}

TEST_F(Ripper, EmptyPassLogsNoTreesAndWrappedHeight)
{
    node_store st;
    ASSERT_EQ(open_store(&st, store_memory), 0);
    EXPECT_EQ(dump(&st, 0, 'Y'), "");
    EXPECT_EQ(log_text(), "Number Of Hash Collisions(Distinct WORDs - Number Of Trees): 0\n"
                          "Number Of Trees(GREATER THE BETTER): 0\n"
                          "Number Of LEAFs(littler THE BETTER) not counting ROOT LEAFs: 0\n"
                          "Highest Tree not counting ROOT Level i.e. CORONA levels(littler THE BETTER): 4,294,967,295\n"
                          "Used value for third parameter in KB: 1,023\n"
                          "Use next time as third parameter: 1\n"
                          "Total Attempts to Find/Put WORDs into B-trees order 3: 0\n");
    store_close(&st);
}

TEST(CommandLine, SizeArgumentAndTreeMethod)
{
    struct SizeCase {
        const char *text;
        int64_t value;
    };
    const SizeCase sizes[] = {
        {"2000", 2000},         {" \t+3000k", 3000}, {"-5", -5}, {"Y", 0}, {"", 0}, {"12x34", 12},
        {"9223372036854775807", INT64_MAX},           {"99999999999999999999999", INT64_MAX},
        {"-99999999999999999999999", INT64_MIN},
    };
    for (const SizeCase &c : sizes) EXPECT_EQ(parse_size_argument(c.text), c.value) << c.text;

    struct MethodCase {
        char letter, method;
    };
    const MethodCase methods[] = {{'Y', 'Y'}, {'y', 'Y'}, {'Z', 'Z'}, {'z', 'Z'}, {'X', 0},
                                  {'x', 0},   {'5', 0},   {0, 0},     {'\xD9', 0}, {'\xFA', 0}};
    for (const MethodCase &c : methods) EXPECT_EQ(tree_method(c.letter), c.method) << int(c.letter);
}

}  // namespace
