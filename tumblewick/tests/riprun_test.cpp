// The built ripper programs, run in a fresh folder each, on generated fixtures.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::string program(int bb) { return std::string(TUMBLEWICK_BIN_DIR) + "/tumblewick_bbhex_" + std::to_string(bb); }

uint64_t fnv64(const std::string &s)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

std::string grouped(uint64_t v)
{
    std::string s = std::to_string(v);
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}

std::string counting_bytes()
{
    std::string s;
    for (int i = 0; i < 256; i++) s += static_cast<char>(i);
    return s;
}

std::string noise(size_t n, uint32_t seed)
{
    std::string s;
    uint32_t x = seed;
    for (size_t i = 0; i < n; i++) {
        x = (x * 1103515245u + 12345u) & 0x7fffffffu;
        s += static_cast<char>((x >> 16) & 255);
    }
    return s;
}

// Named fixtures: each is a list of files, listed in this order.
std::vector<std::string> fixture(const std::string &name)
{
    std::string seq = counting_bytes();
    if (name == "seq") return {seq};
    if (name == "seq2") return {seq + seq};
    if (name == "seq,seq") return {seq, seq};
    if (name == "noise") return {noise(60000, 11)};
    if (name == "big") return {noise(700000, 13)};
    return {};
}

// The memory-need line counts the swap file's 14-byte header, so it may differ
// by one KiB between the stores; every other log line must be the same.
std::string without_memory_need(const std::string &log)
{
    std::string out;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t end = log.find('\n', pos);
        if (end == std::string::npos) end = log.size() - 1;
        std::string line = log.substr(pos, end + 1 - pos);
        if (line.rfind("Use next time as third parameter: ", 0) != 0) out += line;
        pos = end + 1;
    }
    return out;
}

// A test name from the parts of a case: letters and digits only.
std::string case_name(int bb, const std::string &fixture, const std::string &method)
{
    std::string s = "bb" + std::to_string(bb) + "_";
    for (char ch : fixture) s += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    // gtest names are case-sensitive, so Y and y stay apart.
    return s + "_" + (islower(static_cast<unsigned char>(method[0])) ? "lower_" : "upper_") + method;
}

class Run : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/riprunXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    void write(const std::string &name, const std::string &data) const
    {
        FILE *f = fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(data.data(), 1, data.size(), f), data.size());
        fclose(f);
    }
    std::string read(const std::string &name) const
    {
        std::string s;
        FILE *f = fopen(path(name).c_str(), "rb");
        if (f == nullptr) return "<missing>";
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        fclose(f);
        return s;
    }
    bool exists(const std::string &name) const
    {
        struct stat sb;
        return stat(path(name).c_str(), &sb) == 0;
    }
    // Lists the files of a fixture in in.lst.
    void list_fixture(const std::string &name) const
    {
        std::string lst;
        std::vector<std::string> files = fixture(name);
        for (size_t i = 0; i < files.size(); i++) {
            std::string f = "f" + std::to_string(i) + ".bin";
            write(f, files[i]);
            lst += f + "\n";
        }
        write("in.lst", lst);
    }
    // Runs the program in the folder; returns its exit status, console in console_.
    int run(int bb, const std::vector<std::string> &args)
    {
        std::string cmd = "cd '" + dir_ + "' && '" + program(bb) + "'";
        for (const std::string &a : args) cmd += " '" + a + "'";
        cmd += " >console.txt 2>&1";
        int st = system(cmd.c_str());
        console_ = read("console.txt");
        // Sanitizer builds end with status 1 too; a report must never pass for a failure path.
        EXPECT_EQ(console_.find("Sanitizer"), std::string::npos) << console_.substr(console_.find("Sanitizer"), 2000);
        EXPECT_EQ(console_.find("runtime error:"), std::string::npos);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    void clean_outputs() const
    {
        for (const char *f : {"out.txt", "Tumblewick.LOG", "Tumblewick_64bit.swp"}) remove(path(f).c_str());
    }
    std::string dir_;
    std::string console_;
};

struct GoldenCase {
    int bb;
    const char *fixture;
    const char *method;
    int kib;
    int status;
    uint64_t list, log, swap;  // FNV-1a 64 of the files; swap 0 for the memory store
    size_t list_size;
};
const GoldenCase golden_cases[] = {
    {1, "seq", "y", 1023, 0, 0x8BFCE488188A1831ULL, 0x336CC73BD381CECDULL, 0, 1024},
    {1, "seq2", "Y", 1023, 0, 0x60DE13743CF2FE05ULL, 0x336CC73BD381CECDULL, 0, 4096},
    {1, "seq2", "Z", 1023, 0, 0x60DE13743CF2FE05ULL, 0x336CC73BD381CECDULL, 0x4F9E914B6461A830ULL, 4096},
    {2, "seq", "z", 1023, 0, 0xAADA4E24C88496AAULL, 0x539BC1D75C1F4C1CULL, 0xAF250B5514851DCFULL, 1530},
    {2, "seq2", "Y", 1023, 0, 0x4CD92037AE89C467ULL, 0x816E7E2239DCB3E5ULL, 0, 4590},
    {3, "seq2", "Z", 1023, 0, 0x9FBD08218ECF4BF3ULL, 0x351661BD89D23C9CULL, 0x1911CD3F2C57ADB6ULL, 5080},
    {3, "seq,seq", "y", 1023, 0, 0xD1E219076EF8A03BULL, 0xC7419B95494B1ED5ULL, 0, 2032},
    {2, "noise", "Z", 1023, 0, 0x00DE78F1286BF88CULL, 0xC80BAA33C861AF11ULL, 0xC6E22618EAD718F5ULL, 276228},
    {3, "noise", "Y", 2000, 0, 0xCCF2C6D8593C14D3ULL, 0xE218570107B27236ULL, 0, 3560},
    // The store fills in the first pass: the failure lines logged, and neither
    // a phrase list nor the swap file left behind.
    {64, "big", "Z", 1023, 1, 0, 0x95AD979B8A0E4D28ULL, 0, 0},
};

class RunGolden : public Run, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(RunGolden, PhraseListLogAndSwapFile)
{
    const GoldenCase &c = GetParam();
    list_fixture(c.fixture);
    std::vector<std::string> args = {"in.lst", "out.txt"};
    if (c.kib != 1023) args.push_back(std::to_string(c.kib));
    args.push_back(c.method);
    EXPECT_EQ(run(c.bb, args), c.status);
    std::string list = read("out.txt");
    if (c.status == 0) {
        EXPECT_EQ(list.size(), c.list_size);
        EXPECT_EQ(fnv64(list), c.list);
    } else {
        EXPECT_FALSE(exists("out.txt"));
    }
    EXPECT_EQ(fnv64(read("Tumblewick.LOG")), c.log);
    if (c.swap != 0) EXPECT_EQ(fnv64(read("Tumblewick_64bit.swp")), c.swap);
    else EXPECT_FALSE(exists("Tumblewick_64bit.swp"));
    std::string banner = "subrev. B, BB = " + std::to_string(c.bb) + ".\n";
    EXPECT_NE(console_.find(banner), std::string::npos);
    if (c.status == 0) {
        EXPECT_NE(console_.find("\nTumblewick: Done.\n"), std::string::npos);
        EXPECT_NE(console_.find("Pass #128 of 128:\n"), std::string::npos);
    } else {
        EXPECT_NE(console_.find("\nTumblewick: Failure! Increment 'Memory for each Letter' parameter(third one)!\n"),
                  std::string::npos);
        EXPECT_EQ(console_.find("Pass #2 of 128:"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RunGolden, ::testing::ValuesIn(golden_cases),
                         [](const ::testing::TestParamInfo<GoldenCase> &i) { return case_name(i.param.bb, i.param.fixture, i.param.method); });

struct StoresCase {
    int bb;
    const char *fixture;
    const char *memory, *swap;
};
const StoresCase stores_cases[] = {{1, "seq2", "Y", "Z"}, {2, "noise", "y", "z"}, {3, "seq,seq", "Y", "Z"},
                                   {8, "noise", "Y", "Z"}};

class RunStores : public Run, public ::testing::WithParamInterface<StoresCase> {};

TEST_P(RunStores, GiveTheSameListAndLog)
{
    const StoresCase &c = GetParam();
    list_fixture(c.fixture);
    std::string outputs[2][2];
    const char *methods[2] = {c.memory, c.swap};
    for (int i = 0; i < 2; i++) {
        clean_outputs();
        ASSERT_EQ(run(c.bb, {"in.lst", "out.txt", methods[i]}), 0);
        outputs[i][0] = read("out.txt");
        outputs[i][1] = read("Tumblewick.LOG");
    }
    EXPECT_EQ(outputs[0][0], outputs[1][0]);
    EXPECT_EQ(without_memory_need(outputs[0][1]), without_memory_need(outputs[1][1]));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RunStores, ::testing::ValuesIn(stores_cases),
                         [](const ::testing::TestParamInfo<StoresCase> &i) { return case_name(i.param.bb, i.param.fixture, i.param.memory); });

TEST_F(Run, EveryProgramPrintsItsBB)
{
    std::vector<int> all;
    for (int bb = 1; bb <= 32; bb++) all.push_back(bb);
    all.push_back(64);
    for (int bb : all) {
        EXPECT_EQ(run(bb, {}), 1) << bb;
        std::string banner = "Tumblewick_BBhex (Fast-In-Future Greedy Building-Block-Ripper), subrev. B, BB = " +
                             std::to_string(bb) + ".\n";
        EXPECT_EQ(console_.rfind(banner, 0), 0u) << bb;
    }
}

TEST_F(Run, CountedLinesOfAFileSeenTwice)
{
    list_fixture("seq2");
    ASSERT_EQ(run(1, {"in.lst", "out.txt", "Y"}), 0);
    std::string list = read("out.txt");
    // Every byte value is a phrase seen twice; the list is by pass and slot, not sorted.
    ASSERT_EQ(list.size(), 256u * 16);
    std::vector<bool> seen(256, false);
    for (size_t at = 0; at < list.size(); at += 16) {
        ASSERT_EQ(list.substr(at, 12), "000,000,002\t");
        ASSERT_EQ(list.substr(at + 14, 2), "\r\n");
        int v = std::stoi(list.substr(at + 12, 2), nullptr, 16);
        EXPECT_EQ(list.substr(at + 12, 2), std::string(1, "0123456789ABCDEF"[v >> 4]) + "0123456789ABCDEF"[v & 15]);
        EXPECT_FALSE(seen[v]);
        seen[v] = true;
    }
    EXPECT_NE(console_.find("Total distinct phrases: 256\n"), std::string::npos);
    EXPECT_NE(console_.find("Total memory needed for one pass: 128KB\n"), std::string::npos);
}

TEST_F(Run, ListParsing)
{
    // CR is dropped, empty lines skipped, a 256-character name skipped, 255 kept,
    // and a last line without LF never read.
    std::string seq = counting_bytes();
    std::string long_ok(251, 'a'), long_bad(252, 'b');
    long_ok += ".bin";
    long_bad += ".bin";
    write("f0.bin", seq);
    write(long_ok, seq.substr(0, 10));
    write("last.bin", seq);
    write("in.lst", "f\r0.bin\r\n\n" + long_bad + "\n" + long_ok + "\nlast.bin");
    ASSERT_EQ(run(1, {"in.lst", "out.txt", "y"}), 0);
    EXPECT_EQ(fnv64(read("out.txt")), 0x8BFCE488188A1831ULL);  // the phrases of f0.bin alone
    EXPECT_NE(console_.find("Size of input file with files for Tumblewicking: " +
                            std::to_string(read("in.lst").size()) + "\n"),
              std::string::npos);
    EXPECT_NE(console_.find("Size of Input TEXTual file: 10\n"), std::string::npos);
    EXPECT_EQ(console_.find("Can't open"), std::string::npos);
}

struct ShortCase {
    int bb;
    size_t size;
};
// BB - 1 bytes give no phrase, BB bytes one, BB + 1 two; 131,072 bytes are read
// byte by byte, 131,073 as a block and a byte.
const ShortCase short_cases[] = {{3, 2}, {3, 3}, {3, 4}, {1, 0}, {2, 131072}, {3, 131073}};

class RunSizes : public Run, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(RunSizes, EveryPhraseOnce)
{
    const ShortCase &c = GetParam();
    std::string data = noise(c.size, 5);
    std::set<std::string> distinct;
    for (size_t i = 0; i + c.bb <= data.size(); i++) distinct.insert(data.substr(i, c.bb));
    write("f.bin", data);
    write("in.lst", "f.bin\n");
    ASSERT_EQ(run(c.bb, {"in.lst", "out.txt", "y"}), 0);
    EXPECT_NE(console_.find("Total distinct phrases: " + grouped(distinct.size()) + "\n"), std::string::npos);
    EXPECT_EQ(read("out.txt").size(), distinct.size() * (2 * c.bb + 2));
}

INSTANTIATE_TEST_SUITE_P(Files, RunSizes, ::testing::ValuesIn(short_cases),
                         [](const ::testing::TestParamInfo<ShortCase> &i) {
                             return "bb" + std::to_string(i.param.bb) + "_" + std::to_string(i.param.size) + "_bytes";
                         });

TEST_F(Run, BlockReadsGiveTheSamePhrasesAsSingleBytes)
{
    write("in.lst", "f.bin\n");
    // The tail of a block-read file must not differ from reading it byte by byte.
    std::string data;
    for (size_t i = 0; i < 131073; i++) data += static_cast<char>((i * 7919) >> 3);
    write("f.bin", data);
    clean_outputs();
    ASSERT_EQ(run(2, {"in.lst", "out.txt", "Y"}), 0);
    std::string whole = read("out.txt");
    write("g.bin", data.substr(0, 65536));
    write("h.bin", data.substr(65535));
    write("in.lst", "g.bin\nh.bin\n");
    clean_outputs();
    ASSERT_EQ(run(2, {"in.lst", "out.txt", "Y"}), 0);
    EXPECT_EQ(read("out.txt"), whole);
}

struct ArgsCase {
    std::vector<std::string> args;
    int status;
    std::string expect_console;  // must appear
    const char *used_kib;        // the log's size line, when the run goes on
};
const std::string disabled = "Tumblewick: In this particular revision 'x' option is disabled.\n";
const ArgsCase args_cases[] = {
    {{"in.lst", "out.txt"}, 1, "Pass #1 of 128:\nSize of input file with files for Tumblewicking: 6\n" + disabled, nullptr},
    {{"in.lst", "out.txt", "5000"}, 1, disabled, nullptr},
    {{"in.lst", "out.txt", "x"}, 1, disabled, nullptr},
    {{"in.lst", "out.txt", "2000", "X"}, 1, disabled, nullptr},
    {{"in.lst", "out.txt", "Y"}, 0, "Allocating memory 1MB ... OK\n", "1,023"},
    {{"in.lst", "out.txt", "1022", "y"}, 0, "Allocating memory 1MB ... OK\n", "1,023"},
    {{"in.lst", "out.txt", "-5", "y"}, 0, "Allocating memory 1MB ... OK\n", "1,023"},
    {{"in.lst", "out.txt", "2000", "Z"}, 0, "Allocating/ZEROing 2,048,014 bytes swap file ... OK\n", "2,000"},
    {{"in.lst", "out.txt", " +3000k", "D", "z"}, 0, "Allocating/ZEROing 3,072,014 bytes swap file ... OK\n", "3,000"},
    // The size saturates instead of wrapping round to a small store.
    {{"in.lst", "out.txt", "99999999999999999999999", "D", "Y"}, 1,
     "Allocating memory 17592186044416MB ... \nTumblewick: Needed memory allocation denied!\n\n", nullptr},
    {{}, 1, "Usage: Tumblewick InFile OutFile [BufferSize] [SortMethod] [TreeMethod]\n", nullptr},
    {{"in.lst"}, 1, "\nHave a nice Tumblewicking.\n\nTumblewick_BBhex, revision A, Building-Blocks-HEX-dumper.\n", nullptr},
    {{"in.lst", "out.txt", "1", "2", "Y", "7"}, 1, "Usage: Tumblewick InFile OutFile", nullptr},
};

class RunArgs : public Run, public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(RunArgs, MessagesAndSizes)
{
    const ArgsCase &c = GetParam();
    write("f.bin", "abcdefgh");
    write("in.lst", "f.bin\n");
    EXPECT_EQ(run(1, c.args), c.status);
    EXPECT_NE(console_.find(c.expect_console), std::string::npos) << console_.substr(0, 2000);
    if (c.used_kib != nullptr)
        EXPECT_NE(read("Tumblewick.LOG").find(std::string("Used value for third parameter in KB: ") + c.used_kib),
                  std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, RunArgs, ::testing::ValuesIn(args_cases),
                         [](const ::testing::TestParamInfo<ArgsCase> &i) {
                             return std::to_string(i.index) + "_" + std::to_string(i.param.args.size()) + "_arguments";
                         });

TEST_F(Run, FailuresEndTheRunWithAMessage)
{
    struct Case {
        std::string list;
        std::vector<std::string> args;
        std::string expect;
    };
    mkdir(path("adir").c_str(), 0755);
    write("f.bin", "abcdefgh");
    const Case cases[] = {
        {"f.bin\nmissing.bin\n", {"in.lst", "out.txt", "Y"}, "Tumblewick: Can't open file missing.bin \n"},
        {"f.bin\nadir\n", {"in.lst", "out.txt", "Z"}, "Tumblewick: Can't open file adir \n"},
        {"", {"nolist.lst", "out.txt", "Y"}, "Tumblewick: Can't open file nolist.lst \n"},
        {"f.bin\n", {"in.lst", "adir/none/out.txt", "Y"}, "Tumblewick: Can't create file adir/none/out.txt \n"},
        // A full device takes the empty list but not the phrases.
        {"f.bin\n", {"in.lst", "/dev/full", "y"}, "Tumblewick: Can't write file /dev/full \n"},
    };
    for (const Case &c : cases) {
        if (c.args[1] == "/dev/full" && access("/dev/full", W_OK) != 0) continue;
        clean_outputs();
        write("in.lst", c.list);
        EXPECT_EQ(run(1, c.args), 1);
        EXPECT_NE(console_.find(c.expect), std::string::npos) << c.expect;
        EXPECT_EQ(console_.find("Tumblewick: Done."), std::string::npos);
    }
}

TEST_F(Run, RefusesToWriteOverTheFileList)
{
    write("f.bin", "abcdefgh");
    write("in.lst", "f.bin\n");
    EXPECT_EQ(run(1, {"in.lst", "./in.lst", "Y"}), 1);
    EXPECT_EQ(read("in.lst"), "f.bin\n");
    EXPECT_NE(console_.find("in.lst"), std::string::npos);
    EXPECT_EQ(console_.find("Pass #1"), std::string::npos);
}

// The folder's names, without "." and "..", sorted.
std::set<std::string> listing(const std::string &dir)
{
    std::set<std::string> names;
    DIR *d = opendir(dir.c_str());
    while (struct dirent *e = d != nullptr ? readdir(d) : nullptr)
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
    if (d != nullptr) closedir(d);
    return names;
}

TEST_F(Run, FailedRunsKeepInputsAndTheOldList)
{
    struct Case {
        const char *name;
        std::string list;
        std::vector<std::string> args;
        std::string expect;
    };
    const Case cases[] = {
        {"OutFile is a listed file", "f.bin\ng.bin\n", {"in.lst", "g.bin", "Z"},
         "Tumblewick: OutFile g.bin is the listed file g.bin, refusing to overwrite it \n"},
        {"OutFile is a listed file by another name", "f.bin\n./old.txt\n", {"in.lst", "old.txt", "y"},
         "Tumblewick: OutFile old.txt is the listed file ./old.txt, refusing to overwrite it \n"},
        {"OutFile is a hard link of a listed file", "f.bin\nhard.bin\n", {"in.lst", "g.bin", "Y"},
         "Tumblewick: OutFile g.bin is the listed file hard.bin, refusing to overwrite it \n"},
        {"list missing", "", {"nolist.lst", "old.txt", "Z"}, "Tumblewick: Can't open file nolist.lst \n"},
        {"listed file missing", "f.bin\nmissing.bin\n", {"in.lst", "old.txt", "z"},
         "Tumblewick: Can't open file missing.bin \n"},
    };
    for (const Case &c : cases) {
        clean_outputs();
        write("f.bin", "abcdefgh");
        write("g.bin", "ijklmnop");
        remove(path("hard.bin").c_str());
        ASSERT_EQ(link(path("g.bin").c_str(), path("hard.bin").c_str()), 0);
        write("old.txt", "the phrase list of an earlier run");
        write("in.lst", c.list);
        EXPECT_EQ(run(1, c.args), 1) << c.name;
        EXPECT_NE(console_.find(c.expect), std::string::npos) << c.name << "\n" << console_;
        EXPECT_EQ(read("f.bin"), "abcdefgh") << c.name;
        EXPECT_EQ(read("g.bin"), "ijklmnop") << c.name;
        EXPECT_EQ(read("old.txt"), "the phrase list of an earlier run") << c.name;
        remove(path("Tumblewick.LOG").c_str());
        remove(path("console.txt").c_str());
        EXPECT_EQ(listing(dir_), (std::set<std::string>{"f.bin", "g.bin", "hard.bin", "in.lst", "old.txt"}))
            << c.name;
    }
}

TEST_F(Run, SuccessReplacesTheOldListThroughALink)
{
    list_fixture("seq");
    write("old.txt", "the phrase list of an earlier run");
    ASSERT_EQ(chmod(path("old.txt").c_str(), 0640), 0);
    ASSERT_EQ(symlink("old.txt", path("link.txt").c_str()), 0);
    ASSERT_EQ(run(1, {"in.lst", "link.txt", "y"}), 0);
    EXPECT_EQ(fnv64(read("old.txt")), 0x8BFCE488188A1831ULL);
    struct stat sb;
    ASSERT_EQ(lstat(path("link.txt").c_str(), &sb), 0);
    EXPECT_TRUE(S_ISLNK(sb.st_mode));
    ASSERT_EQ(stat(path("old.txt").c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 07777, 0640u);
    EXPECT_EQ(listing(dir_), (std::set<std::string>{"Tumblewick.LOG", "console.txt", "f0.bin", "in.lst", "link.txt",
                                                    "old.txt"}));
}

TEST_F(Run, FullFilesystemLeavesNoPartialFiles)
{
    // The run works in a 64 KiB tmpfs of its own mount namespace; the inputs
    // stay outside it. Too small for the phrase list of y, and for the swap
    // file of Z.
    list_fixture("noise");
    write("in.lst", path("f0.bin") + "\n");
    std::string unshare = geteuid() == 0 ? "unshare -m" : "unshare -rm";
    std::string mnt = path("mnt");
    ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
    std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + mnt + "'";
    if (system((unshare + " sh -c \"" + mount + "\" 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    struct Case {
        const char *method, *expect;
    } cases[] = {
        {"y", "Tumblewick: Can't write file out.txt \n"},
        {"Z", "Tumblewick: Can't write file 'Tumblewick_64bit.swp'.\n"},
    };
    for (const Case &c : cases) {
        std::string script = mount + " && cd '" + mnt + "' && printf old > out.txt && '" + program(2) + "' '" +
                             path("in.lst") + "' out.txt " + c.method + " >'" + path("console.txt") +
                             "' 2>&1; rc=\\$?; ls -A >'" + path("listing") + "'; cp out.txt '" + path("kept") +
                             "'; exit \\$rc";
        int st = system((unshare + " sh -c \"" + script + "\"").c_str());
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 1) << c.method;
        EXPECT_NE(read("console.txt").find(c.expect), std::string::npos) << read("console.txt").substr(0, 3000);
        EXPECT_EQ(read("listing"), "Tumblewick.LOG\nout.txt\n") << c.method;
        EXPECT_EQ(read("kept"), "old") << c.method;
    }
}

}  // namespace
