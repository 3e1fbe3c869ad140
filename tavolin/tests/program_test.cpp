// Runs the built program on generated files in a temporary folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Tavolin_Pellux.h"
#include "fixtures.h"

namespace {

// The usage and compression checks use this text literally; expect_restore_report has its own copy
// with the dots escaped, so a change must go into both.
const char kBanner[] =
    "Tavolin 'Pellux', written by Orvik\n"
    "Note: This compile can handle files up to 1711MB.\n";

// Gives each test a temporary folder of its own: SetUp makes it, run works inside it, and TearDown
// removes it with all it holds. Tests name files relative to the folder when they call run, and
// through path when they touch them directly.
class TavolinProgram : public ::testing::Test {
 protected:
  std::string dir;

  void SetUp() override {
    const char *tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavolin-test-XXXXXX";
    ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "chmod -R u+rwx '" + dir + "' && rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cleanup of " << dir;
  }

  std::string path(const std::string &name) const { return dir + "/" + name; }

  // Runs the program in the folder; returns its exit status, *out its output.
  int run(const std::string &args, std::string *out) {
    // The log lies in the folder under test, so it is removed after reading, or listing would
    // report it. Both output streams go into it. A shell ended by a signal gives -1, which no test
    // expects.
    std::string log = path(".log");
    std::string cmd = "cd '" + dir + "' && '" TAVOLIN_BIN "' " + args + " > '" + log + "' 2>&1";
    int st = std::system(cmd.c_str());
    *out = read_file(log);
    unlink(log.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

  static std::string read_file(const std::string &p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  static bool exists(const std::string &p) {
    struct stat sb;
    return stat(p.c_str(), &sb) == 0;
  }
  void write_file(const std::string &name, const std::string &data) {
    std::ofstream f(path(name), std::ios::binary);
    f.write(data.data(), (std::streamsize)data.size());
  }
  // Leaves out just . and .., so a leftover file with a leading dot shows up too.
  std::set<std::string> listing() const {
    std::set<std::string> names;
    DIR *d = opendir(dir.c_str());
    while (struct dirent *e = d ? readdir(d) : nullptr)
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.insert(e->d_name);
    if (d) closedir(d);
    return names;
  }
};

std::string str(const Bytes &b) { return std::string(b.begin(), b.end()); }

// Headers of the test framework: real C++ text wherever the tests build.
std::string real_text(size_t limit) {
  std::string text;
  DIR *d = opendir("/usr/include/gtest");
  // readdir gives names in no fixed order; the set sorts them, so the text stays the same from run
  // to run on one machine. If the headers are absent or short, generated text is added. The
  // content differs between machines, so callers work out their expectations from it.
  std::set<std::string> names;
  while (struct dirent *e = d ? readdir(d) : nullptr)
    if (strstr(e->d_name, ".h")) names.insert(e->d_name);
  if (d) closedir(d);
  for (const std::string &n : names) {
    std::ifstream f("/usr/include/gtest/" + n, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    text += ss.str();
  }
  if (text.size() < 100000) text += str(text_bytes(300000, 3));
  return text.substr(0, limit);
}

std::string real_binary(size_t limit) {
  std::ifstream f(TAVOLIN_BIN, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str().substr(0, limit);
}

// The compression report: banner, the count, the encoder's lines, speed and size.
void expect_compress_report(const std::string &out, size_t size, size_t packed) {
  std::string head = std::string(kBanner) + "Compressing " + std::to_string(size) + " bytes ...\n";
  ASSERT_EQ(out.compare(0, head.size(), head), 0) << out;
  std::string rest = out.substr(head.size());
  // Progress lines end in a carriage return, so everything up to the last one is dropped; input
  // under 64 KiB has none.
  size_t cr = rest.rfind('\r');
  if (cr != std::string::npos) rest = rest.substr(cr + 1);
  // Empty input divides 0 by 0, so the ratio may be nan with either sign. The 15 repeats are three
  // token sizes times five match kinds. regex_match must cover the whole text, so an extra line
  // fails.
  std::regex re(
      "[|/\\-\\\\]; Each rotation means 64KB are encoded; Done 100%; Compression Ratio: (-?nan|[0-9]+\\.[0-9]{2}):1  \n"
      "NumberOfFullLiterals \\(lower-the-better\\): [0-9]+\n"
      "NumberOfFlushLiteralsHeuristic \\(bigger-the-better\\): [0-9]+\n"
      "Legend: WindowSizes: 1/2/3/4=Tiny/Short/Medium/Long\n"
      "(NumberOf\\((Tiny|Short|Medium|Long|MaxLong)\\)Matches\\[(Short|Medium|Long)\\]Window \\([0-9]+\\)\\[[234]\\]: [0-9]+\n){15}"
      "RAM-to-RAM performance: [0-9]+ bytes/s\\.\n"
      "Compressed to " +
      std::to_string(packed) + " bytes\\.\n");
  EXPECT_TRUE(std::regex_match(rest, re)) << rest;
}

// size is the length of the packed file, and ratio goes in as a pattern, which lets -?nan stand
// for empty data.
void expect_restore_report(const std::string &out, size_t size, const char *ratio) {
  std::regex re(std::string("Tavolin 'Pellux', written by Orvik\n"
                            "Note: This compile can handle files up to 1711MB\\.\n"
                            "Decompressing ") +
                std::to_string(size) +
                " bytes \\.\\.\\.\n"
                "RAM-to-RAM performance: [0-9]+ MB/s\\.\n"
                "Compression Ratio \\(bigger-the-better\\): " +
                ratio + ":1\n");
  EXPECT_TRUE(std::regex_match(out, re)) << out;
}

TEST_F(TavolinProgram, Usage) {
  std::string out;
  EXPECT_EQ(run("", &out), 13);
  EXPECT_EQ(out, std::string(kBanner) + "Usage: Tavolin filename\n");
}

TEST_F(TavolinProgram, RoundTrips) {
  struct Case {
    const char *name;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"33 bytes", str(random_bytes(33, 4, 1))},
      {"34 bytes", str(random_bytes(34, 4, 2))},
      {"one repeated byte", std::string(150000, '\0')},
      {"random", str(random_bytes(200000, 256, 3))},
      {"real text", real_text(300000)},
      {"real binary", real_binary(300000)},
  };
  for (const Case &c : cases) {
    write_file("f", c.data);
    std::string out;
    ASSERT_EQ(run("f", &out), 0) << c.name << "\n" << out;
    std::string packed = read_file(path("f.Tavolin"));
    expect_compress_report(out, c.data.size(), packed.size());
    // The file holds exactly the encoder's stream.
    Bytes in(c.data.begin(), c.data.end()), stream(CompressBound(in.size()));
    stream.resize(Compress(stream.data(), in.data(), (uint32_t)in.size(), nullptr, nullptr));
    EXPECT_EQ(packed, str(stream)) << c.name;

    ASSERT_EQ(unlink(path("f").c_str()), 0);
    ASSERT_EQ(run("f.Tavolin", &out), 0) << c.name << "\n" << out;
    char ratio[64];
    snprintf(ratio, sizeof ratio, "%.2f", (double)((float)c.data.size() / (float)packed.size()));
    expect_restore_report(out, packed.size(), c.data.empty() ? "-?nan" : ratio);
    EXPECT_TRUE(read_file(path("f")) == c.data) << c.name;
    // The packed file stays after a restore, and no temporary file may remain. For empty data this
    // is also what proves that f exists, since read_file gives an empty string for a missing file.
    EXPECT_EQ(listing(), (std::set<std::string>{"f", "f.Tavolin"})) << c.name;
    unlink(path("f").c_str());
    unlink(path("f.Tavolin").c_str());
  }
}

// The lower-case ending .tavolin is compressed like any other name, and so is the bare name
// Tavolin, which has no dot before it.
TEST_F(TavolinProgram, NamesChooseTheDirection) {
  struct Case {
    const char *input, *output;
  } cases[] = {
      {"x.tavolin", "x.tavolin.Tavolin"},
      {"abc", "abc.Tavolin"},
      {"Tavolin", "Tavolin.Tavolin"},
  };
  for (const Case &c : cases) {
    write_file(c.input, "some text, some text, some text, some text, some text");
    std::string out;
    ASSERT_EQ(run(c.input, &out), 0) << out;
    EXPECT_NE(out.find("Compressing 53 bytes ...\n"), std::string::npos) << c.input;
    EXPECT_TRUE(exists(path(c.output))) << c.input;
  }
  // x.Tavolin restores to x, replacing what was there.
  ASSERT_EQ(rename(path("abc.Tavolin").c_str(), path("y.Tavolin").c_str()), 0);
  // The stream was packed from abc, yet it comes back as y: the output name is the packed file's
  // name less its ending, not something stored in the stream.
  write_file("y", "old contents");
  std::string out;
  ASSERT_EQ(run("y.Tavolin", &out), 0) << out;
  EXPECT_EQ(read_file(path("y")), "some text, some text, some text, some text, some text");
}

// Extra arguments must not change the restored bytes. The last run also writes over the t left by
// the run before it.
TEST_F(TavolinProgram, TimingRepetitions) {
  std::string data = "tiny tiny tiny tiny tiny tiny tiny tiny tiny tiny";
  write_file("t", data);
  std::string out;
  ASSERT_EQ(run("t again", &out), 0) << out;  // a compression runs once
  ASSERT_EQ(unlink(path("t").c_str()), 0);
  ASSERT_EQ(run("t.Tavolin again", &out), 0) << out;
  EXPECT_NE(out.find("RAM-to-RAM performance: "), std::string::npos);
  EXPECT_EQ(read_file(path("t")), data);
  ASSERT_EQ(run("t.Tavolin again and again", &out), 0) << out;
  EXPECT_EQ(read_file(path("t")), data);
}

TEST_F(TavolinProgram, Refusals) {
  struct Case {
    const char *name;
    std::string stream;  // written to name when not null
    const char *args;
    const char *message;
  } cases[] = {
      {"missing", "", "nope", "Tavolin: Can't open 'nope' file.\n"},
      {"match before output", str(from_hex("41 00")), "a.Tavolin", "Tavolin: Damaged 'a.Tavolin' file.\n"},
      {"cut run", str(from_hex("F0 616263")), "b.Tavolin", "Tavolin: Damaged 'b.Tavolin' file.\n"},
      {"cut token", str(from_hex("40 61626364 52 00")), "c.Tavolin", "Tavolin: Damaged 'c.Tavolin' file.\n"},
      {"far distance", str(from_hex("40 61626364 F3 FF FF FF")), "d.Tavolin", "Tavolin: Damaged 'd.Tavolin' file.\n"},
  };
  for (const Case &c : cases) {
    // The case named missing is the one with no file on disk. The others write their stream to the
    // name in args, whose first letter is the output name: a.Tavolin restores to a.
    if (strcmp(c.name, "missing") != 0) {
      write_file(c.args, c.stream);
      // An existing output file survives a failed restore.
      write_file(std::string(c.args).substr(0, 1), "keep me");
    }
    std::string out;
    EXPECT_EQ(run(c.args, &out), 13) << c.name;
    EXPECT_EQ(out.compare(out.size() - strlen(c.message), strlen(c.message), c.message), 0) << c.name << ": " << out;
    if (strcmp(c.name, "missing") != 0) EXPECT_EQ(read_file(path(std::string(c.args).substr(0, 1))), "keep me");
  }
  mkdir(path("folder").c_str(), 0755);
  std::string out;
  EXPECT_EQ(run("folder", &out), 13);
  EXPECT_EQ(out, std::string(kBanner) + "Tavolin: 'folder' is not a regular file.\n");
  EXPECT_FALSE(exists(path("folder.Tavolin")));
}

TEST_F(TavolinProgram, TooLarge) {
  // Sparse files just past the limits: refused before anything is read.
  struct Case {
    const char *name;
    uint64_t size;
  } cases[] = {
      {"big", 1711ull * 1048576 + 1},
      {"big.Tavolin", CompressBound(1711ull * 1048576) + 1},
  };
  for (const Case &c : cases) {
    // The comma operator creates the empty file first; truncate then stretches it with a hole
    // instead of written data. Both sizes are one byte over: 1711 MB is 1,794,113,536 bytes, and
    // the limit for a packed file is CompressBound of that.
    ASSERT_EQ(truncate((write_file(c.name, ""), path(c.name)).c_str(), (off_t)c.size), 0);
    std::string out;
    EXPECT_EQ(run(c.name, &out), 13);
    EXPECT_EQ(out, std::string(kBanner) + "Tavolin: '" + c.name + "' file is too large.\n");
  }
  EXPECT_EQ(listing(), (std::set<std::string>{"big", "big.Tavolin"}));
}

TEST_F(TavolinProgram, DamagedRealStream) {
  // A real stream cut short in the middle of its tokens.
  std::string text = real_text(20000);
  write_file("r", text);
  std::string out;
  ASSERT_EQ(run("r", &out), 0);
  std::string packed = read_file(path("r.Tavolin"));
  int refused = 0;
  // Twelve cuts, from 36 bytes to 3 bytes short. A cut between two tokens leaves a valid shorter
  // stream, so success is allowed and the result must be a prefix of the text. A cut inside a
  // token must be refused with r untouched, and at least one cut has to be refused.
  for (size_t cut = packed.size() - 36; cut < packed.size(); cut += 3) {
    write_file("r.Tavolin", packed.substr(0, cut));
    write_file("r", "keep me");
    int st = run("r.Tavolin", &out);
    if (st == 13) {
      refused++;
      EXPECT_EQ(read_file(path("r")), "keep me");
      EXPECT_NE(out.find("Tavolin: Damaged 'r.Tavolin' file.\n"), std::string::npos);
    } else {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(read_file(path("r")), text.substr(0, read_file(path("r")).size()));
    }
  }
  EXPECT_GT(refused, 0);
}

TEST_F(TavolinProgram, CannotWrite) {
  // The output name is taken by a folder: the report comes first, then the
  // message; no temporary file is left behind.
  write_file("w", "write me write me write me write me");
  mkdir(path("w.Tavolin").c_str(), 0755);
  std::string out;
  EXPECT_EQ(run("w", &out), 13);
  EXPECT_NE(out.find("Compressed to "), std::string::npos);
  // The 35 characters stay literals: runs of 15, 15 and 5 with one count byte each make 38.
  const char msg[] = "Compressed to 38 bytes.\nTavolin: Can't write 'w.Tavolin' file.\n";
  EXPECT_EQ(out.compare(out.size() - strlen(msg), strlen(msg), msg), 0) << out;
  EXPECT_EQ(listing(), (std::set<std::string>{"w", "w.Tavolin"}));
}

TEST_F(TavolinProgram, LongPaths) {
  // Output names longer than 255 characters.
  std::string sub = std::string(120, 'd') + "/" + std::string(120, 'e');
  ASSERT_EQ(system(("mkdir -p '" + path(sub) + "'").c_str()), 0);
  // 120 + 1 + 120 + 1 + 200 = 442 characters in all, while each single part stays below the usual
  // limit of 255 for one name, even with .Tavolin added (208).
  std::string name = sub + "/" + std::string(200, 'n');
  std::string data = real_text(5000);
  write_file(name, data);
  std::string out;
  ASSERT_EQ(run("'" + name + "'", &out), 0) << out;
  ASSERT_EQ(unlink(path(name).c_str()), 0);
  ASSERT_EQ(run("'" + name + ".Tavolin'", &out), 0) << out;
  EXPECT_TRUE(read_file(path(name)) == data);
}

TEST_F(TavolinProgram, InterruptedWriteLeavesNoTemporaryFile) {
  // strace delivers the signal as the program sets up the temporary file it
  // is about to write: the program must remove the file before it dies.
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  std::string text = real_text(100000);
  write_file("r", text);
  std::string out;
  ASSERT_EQ(run("r", &out), 0);
  std::string packed = read_file(path("r.Tavolin"));
  struct Case {
    const char *signal, *input, *output;
  } cases[] = {
      {"TERM", "s", "s.Tavolin"},
      {"INT", "s", "s.Tavolin"},
      {"TERM", "r.Tavolin", "r"},
      {"INT", "r.Tavolin", "r"},
  };
  // Each round starts from the same folder: s, r holding "keep me", and a whole r.Tavolin, which
  // the last line of the loop writes again. s.Tavolin must be absent after every round.
  for (const Case &c : cases) {
    write_file("s", text);
    write_file("r", "keep me");
    // The injection depends on the program calling fchmod. Without that call no signal would come,
    // the program would end with 0 and the status check would fail.
    std::string sys = "fchmod";
    std::string cmd = "cd '" + dir + "' && strace -o /dev/null -e trace=" + sys + " -e inject=" + sys +
                      ":signal=" + c.signal + " '" TAVOLIN_BIN "' " + c.input + " >/dev/null 2>&1";
    int st = system(cmd.c_str());
    EXPECT_FALSE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << c.signal << " " << c.input;
    if (strcmp(c.output, "r") == 0) EXPECT_TRUE(read_file(path("r")) == "keep me") << c.signal;
    EXPECT_EQ(listing(), (std::set<std::string>{"r", "r.Tavolin", "s"})) << c.signal << " " << c.input;
    write_file("r.Tavolin", packed);
  }
}

TEST_F(TavolinProgram, FullFilesystemLeavesNoPartialFile) {
  // A 64 KiB tmpfs in a mount namespace of its own: the output does not fit
  // beside its input, and a previous output survives a failed restore.
  std::string unshare = geteuid() == 0 ? "unshare -m" : "unshare -rm";
  std::string mnt = path("mnt");
  ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
  std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + mnt + "'";
  // A trial mount. It vanishes with its namespace when the shell ends, so each case mounts again
  // in its own script. For an ordinary user, -r maps to root in a new user namespace, which
  // mounting needs.
  if (system((unshare + " sh -c \"" + mount + "\" 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  // 200,000 equal bytes pack small, as a 2-byte token covers 24 of them, so the packed file fits
  // in 64 KiB and the restored one does not. The 40,000 bytes of noise fit once, but not beside a
  // stream of about the same size.
  Bytes big(200000, 'z'), stream(CompressBound(big.size()));
  stream.resize(Compress(stream.data(), big.data(), (uint32_t)big.size(), nullptr, nullptr));
  write_file("z.Tavolin", str(stream));
  write_file("noise", str(random_bytes(40000, 256, 9)));
  struct Case {
    const char *setup, *input, *message, *listing;
  } cases[] = {
      {"cp ../noise .", "noise", "Tavolin: Can't write 'noise.Tavolin' file.\n", "noise\n"},
      {"cp ../z.Tavolin . && printf old > z", "z.Tavolin", "Tavolin: Can't write 'z' file.\n", "z\nz.Tavolin\n"},
  };
  for (const Case &c : cases) {
    // The log, listing and kept files go outside the mount, which is short of space and gone once
    // the shell ends. rc is saved before ls changes $?, and the backslashes keep the outer shell
    // from expanding $? and $rc too early.
    std::string script = mount + " && cd '" + mnt + "' && " + c.setup + " && '" TAVOLIN_BIN "' " + c.input +
                         " >'" + path("log") + "' 2>&1; rc=\\$?; ls -A >'" + path("listing") +
                         "'; cat z >'" + path("kept") + "' 2>/dev/null; exit \\$rc";
    int st = system((unshare + " sh -c \"" + script + "\"").c_str());
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 13) << c.input;
    std::string log = read_file(path("log"));
    EXPECT_EQ(log.compare(log.size() - strlen(c.message), strlen(c.message), c.message), 0) << log;
    EXPECT_EQ(read_file(path("listing")), c.listing) << c.input;
  }
  // Each case writes kept anew and the noise case has no z, so this sees the result of the second
  // case; the order of the table matters.
  EXPECT_EQ(read_file(path("kept")), "old");
}

}  // namespace
