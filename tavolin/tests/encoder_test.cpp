/*
 * Drives Compress over generated inputs and checks the stream, the statistics and the console text
 * it produces. Tests go through pack, which gathers all three in a Packed, and several hand the
 * stream to unpack to see the input come back. Two tests run the same input with
 * tavolin_scan_windows off and on and require identical streams and console text. That switch and
 * tavolin_index_memory are globals shared by the whole process, so the code that sets them puts
 * them back to 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Tavolin_Pellux.h"
#include "fixtures.h"

namespace {

struct Packed {
  Bytes stream;
  CompressStats st;
  std::string console;
};

Packed pack(const Bytes &in, bool scan = false) {
  Packed p;
  Bytes input(in);
  p.stream.assign(CompressBound(in.size()), 0);
  FILE *con = tmpfile();
  tavolin_scan_windows = scan;
  uint32_t n = Compress(p.stream.data(), input.data(), (uint32_t)input.size(), &p.st, con);
  tavolin_scan_windows = 0;
  p.stream.resize(n);
  // C requires a reposition between writing a stream and reading it back; rewind also takes
  // reading to the start.
  rewind(con);
  char buf[4096];
  size_t k;
  while ((k = fread(buf, 1, sizeof buf, con)) > 0) p.console.append(buf, k);
  fclose(con);
  return p;
}

Bytes unpack(const Bytes &stream, size_t cap) {
  Bytes out(cap);
  int64_t r = Decompress(out.data(), stream.data(), stream.size(), cap);
  EXPECT_GE(r, 0);
  // EXPECT_GE does not stop the test, so a negative code must not reach the size_t cast, where it
  // would become a huge size. It gives an empty result instead.
  out.resize(r < 0 ? 0 : (size_t)r);
  return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes &p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// In the pattern case 8 literals, a match of 8 at distance 8 and one of 16 at distance 16 give 32
// bytes; the last 32 stay literals although they repeat. In these streams no match is longer than
// its distance.
TEST(TavolinEncoder, ExactStreams) {
  Bytes sixteen = from_text("ABCDEFGHIJKLMNOP");
  Bytes pattern = from_text("ABCDEFGH");
  Bytes pattern8;
  for (int k = 0; k < 8; k++) pattern8.insert(pattern8.end(), pattern.begin(), pattern.end());
  // 'z' ABC, then 24 letters, then 'z' and the same letters: a 4-byte match
  // at 28 gives way to the 24-byte match at 29 (3 < 12).
  Bytes lazy = cat({from_text("zABC"), from_text("ABCDEFGHIJKLMNOPQRSTUVWX"), from_text("z"),
                    from_text("ABCDEFGHIJKLMNOPQRSTUVWX"), from_text("0123456789ab")});
  struct Case {
    const char *name;
    Bytes input;
    const char *stream;
    // A final run is not counted as full even at 15 literals: 15 distinct bytes give 0, 16 give 1.
    // flush is 1 in the lazy case but 0 for the pattern, though a match cuts its first run short
    // as well.
    uint32_t full, flush;
    int match_t, match_kind;  // the one kind of match expected, or t = 0
  } cases[] = {
      {"empty", Bytes(), "", 0, 0, 0, 0},
      {"abc", from_text("abc"), "30 616263", 0, 0, 0, 0},
      {"15 distinct", Bytes(sixteen.begin(), sixteen.begin() + 15), "F0 4142434445464748494A4B4C4D4E4F", 0, 0, 0, 0},
      {"16 distinct", sixteen, "F0 4142434445464748494A4B4C4D4E4F 10 50", 1, 0, 0, 0},
      {"34 equal bytes", Bytes(34, 'x'), "F0 787878787878787878787878787878 F0 787878787878787878787878787878 40 78787878",
       2, 0, 0, 0},
      {"repeated 8-byte pattern", pattern8,
       "80 4142434445464748 8500 0D01 F0 414243444546474841424344454647 F0 484142434445464748414243444546 20 4748", 2,
       0, -1, 0},
      {"100 equal bytes",
       Bytes(100, 'a'),
       "40 61616161 4100 8500 0D01 C401 4403 F0 616161616161616161616161616161 50 6161616161", 1, 0, -1, 0},
      {"lazy step", lazy,
       "F0 7A4142434142434445464748494A4B E0 4C4D4E4F505152535455565758 7A 9401 C0 303132333435363738396162", 1, 1, 2,
       4},
  };
  for (const Case &c : cases) {
    Packed p = pack(c.input);
    EXPECT_EQ(p.stream, from_hex(c.stream)) << c.name;
    EXPECT_EQ(p.st.NumberOfFullLiterals, c.full) << c.name;
    EXPECT_EQ(p.st.NumberOfFlushLiteralsHeuristic, c.flush) << c.name;
    // A match_t of -1 skips both blocks, for streams with several matches. With a positive value
    // exactly one counter may be 1: the lazy case expects matches[0][4], a 2-byte token of the
    // 24-byte kind.
    if (c.match_t > 0) {
      for (int t = 2; t <= 4; t++)
        for (int k = 0; k < 5; k++)
          EXPECT_EQ(p.st.matches[t - 2][k], (t == c.match_t && k == c.match_kind) ? 1u : 0u) << c.name;
    }
    if (c.match_t == 0) {
      for (int t = 0; t < 3; t++)
        for (int k = 0; k < 5; k++) EXPECT_EQ(p.st.matches[t][k], 0u) << c.name;
    }
    EXPECT_EQ(unpack(p.stream, c.input.size()), c.input) << c.name;
  }
}

// Period 4,096 is one more than the 4,095 a 2-byte token can reach, so a match one period back
// needs a longer token.
TEST(TavolinEncoder, RoundTrips) {
  struct Case {
    const char *name;
    Bytes input;
  } cases[] = {
      {"1 byte", Bytes(1, 7)},
      {"33 bytes", random_bytes(33, 3, 1)},
      {"34 bytes", random_bytes(34, 2, 2)},
      {"35 bytes", Bytes(35, 0)},
      {"one byte value", Bytes(70000, 0xAB)},
      {"random", random_bytes(100000, 256, 3)},
      {"alphabet 2", random_bytes(60000, 2, 4)},
      {"period 12", periodic_bytes(50000, 12, 5)},
      {"period 4096", periodic_bytes(50000, 4096, 6)},
      {"text", text_bytes(200000, 7)},
  };
  for (const Case &c : cases) {
    Packed p = pack(c.input);
    ASSERT_LE(p.stream.size(), CompressBound(c.input.size())) << c.name;
    EXPECT_EQ(unpack(p.stream, c.input.size()), c.input) << c.name;
  }
}

TEST(TavolinEncoder, IndexGivesTheScannedStream) {
  struct Case {
    const char *name;
    Bytes input;
  } cases[] = {
      {"text", text_bytes(12000, 51)},
      {"alphabet 2", random_bytes(6000, 2, 52)},
      {"alphabet 5", random_bytes(8000, 5, 53)},
      {"period 13 with noise", periodic_bytes(8000, 13, 54)},
      {"runs", Bytes(5000, 'r')},
      {"text then repeat", cat({text_bytes(5000, 55), random_bytes(3000, 256, 56), text_bytes(5000, 55)})},
  };
  // Picks the periodic case by position, so reordering the table would move the changed byte to
  // another input.
  cases[3].input[4000] ^= 1;
  for (const Case &c : cases) {
    Packed a = pack(c.input, false), b = pack(c.input, true);
    EXPECT_EQ(a.stream, b.stream) << c.name;
    EXPECT_EQ(a.console, b.console) << c.name;
  }
}

// A little over 1 MB: a unit, then copies of it with a few changed bytes
// at distances past each window's reach, with filler between them. The
// filler repeats within 4K, so the plain scan keeps up.
Bytes far_repeats(const Bytes &unit, const Bytes &filler_unit, uint64_t seed) {
  Rng r(seed);
  Bytes b(unit);
  auto fill_to = [&](size_t end) {
    while (b.size() < end) b.push_back(filler_unit[b.size() % filler_unit.size()]);
  };
  size_t last = 0;
  // Gaps run from the start of one copy to the start of the next. 1,048,676 exceeds the 1,048,575
  // that 20 bits hold, so it takes a 4-byte token. A unit longer than 4,296 bytes leaves nothing
  // to fill at first, and its first copy follows it directly.
  for (size_t gap : {4096u + 200u, 262144u + 300u, 1048576u + 100u}) {
    fill_to(last + gap);
    last = b.size();
    for (size_t k = 0; k < unit.size(); k++) b.push_back(unit[k]);
    for (int k = 0; k < 6; k++) b[last + r.below((uint32_t)unit.size())] ^= 0x5A;
  }
  // More filler keeps the last copy away from the end of the input, which the encoder leaves as
  // literals in the exact streams above.
  fill_to(b.size() + 3000);
  return b;
}

TEST(TavolinEncoder, LargeFilesGiveTheScannedStream) {
  struct Case {
    const char *name;
    Bytes input;
  } cases[] = {
      {"text", far_repeats(text_bytes(6000, 81), text_bytes(1500, 82), 83)},
      {"random", far_repeats(random_bytes(6000, 256, 84), random_bytes(1700, 256, 85), 86)},
      {"zeros", far_repeats(random_bytes(3000, 256, 87), Bytes(1, 0), 88)},
      {"periodic", far_repeats(periodic_bytes(5000, 7, 89), periodic_bytes(999, 999, 90), 91)},
  };
  for (const Case &c : cases) {
    ASSERT_GT(c.input.size(), 1048576u + 4096u) << c.name;
    Packed a = pack(c.input, false), b = pack(c.input, true);
    EXPECT_EQ(a.stream, b.stream) << c.name;
    EXPECT_EQ(a.console, b.console) << c.name;
    EXPECT_EQ(unpack(a.stream, c.input.size()), c.input) << c.name;
    // c refers into cases, so the address picks out the zeros entry by position. The memory limit
    // goes back to 0 before the next pack.
    if (&c == &cases[2]) {
      // Too little memory for the index: the windows are scanned.
      tavolin_index_memory = 1;
      Packed d = pack(c.input, false);
      tavolin_index_memory = 0;
      EXPECT_EQ(d.stream, a.stream) << c.name;
    }
    // Every token size is used: the copies come from all four windows.
    for (int t = 0; t < 3; t++) {
      uint32_t used = 0;
      for (int k = 0; k < 5; k++) used += a.st.matches[t][k];
      EXPECT_GT(used, 0u) << c.name << " token size " << t + 2;
    }
  }
}

TEST(TavolinEncoder, ConsoleReport) {
  Packed p = pack(text_bytes(3000, 61));
  const char *expect_tail =
      "Legend: WindowSizes: 1/2/3/4=Tiny/Short/Medium/Long\n";
  EXPECT_NE(p.console.find(expect_tail), std::string::npos);
  // Order and formats of the closing lines.
  const char *const heads[] = {
      "|; Each rotation means 64KB are encoded; Done 100%; Compression Ratio: ",
      "NumberOfFullLiterals (lower-the-better): ",
      "NumberOfFlushLiteralsHeuristic (bigger-the-better): ",
      "Legend: WindowSizes: 1/2/3/4=Tiny/Short/Medium/Long",
      "NumberOf(Tiny)Matches[Short]Window (4)[2]: ",
      "NumberOf(Short)Matches[Short]Window (8)[2]: ",
      "NumberOf(Medium)Matches[Short]Window (12)[2]: ",
      "NumberOf(Long)Matches[Short]Window (16)[2]: ",
      "NumberOf(MaxLong)Matches[Short]Window (24)[2]: ",
      "NumberOf(Tiny)Matches[Medium]Window (5)[3]: ",
      "NumberOf(Short)Matches[Medium]Window (9)[3]: ",
      "NumberOf(Medium)Matches[Medium]Window (13)[3]: ",
      "NumberOf(Long)Matches[Medium]Window (17)[3]: ",
      "NumberOf(MaxLong)Matches[Medium]Window (24)[3]: ",
      "NumberOf(Tiny)Matches[Long]Window (6)[4]: ",
      "NumberOf(Short)Matches[Long]Window (10)[4]: ",
      "NumberOf(Medium)Matches[Long]Window (14)[4]: ",
      "NumberOf(Long)Matches[Long]Window (18)[4]: ",
      "NumberOf(MaxLong)Matches[Long]Window (24)[4]: ",
  };
  // 3,000 bytes are too few for a progress line, so the closing line starts at 0.
  size_t at = 0;
  int line = 0;
  for (const char *h : heads) {
    ASSERT_EQ(p.console.compare(at, strlen(h), h), 0) << "line " << line << ": " << p.console.substr(at, 80);
    // If a newline were missing, npos + 1 would wrap to 0 and the next heading would be compared
    // with the first line and fail. After the last heading, at must equal the size of the text, so
    // no further output is allowed.
    at = p.console.find('\n', at) + 1;
    line++;
  }
  EXPECT_EQ(at, p.console.size());
  char ratio[64];
  // The division is done in float, because the same quotient in double could round to another
  // second decimal.
  snprintf(ratio, sizeof ratio, "Compression Ratio: %.2f:1  \n", (double)((float)3000 / (float)p.stream.size()));
  EXPECT_NE(p.console.find(ratio), std::string::npos);
  uint32_t total = 0;
  for (auto &row : p.st.matches)
    for (uint32_t v : row) total += v;
  EXPECT_GT(total, 0u);
}

// The spinner comes round again after four lines: five progress lines close with / just as one
// does.
TEST(TavolinEncoder, ProgressLines) {
  // 65,536 literals: one progress line, when the position reaches 65,536,
  // then the closing line with the next spinner state.
  struct Case {
    const char *name;
    Bytes input;
    int lines;
    const char *closing;
  } cases[] = {
      {"empty", Bytes(), 0, "|; Each rotation means 64KB are encoded; Done 100%; Compression Ratio: "},
      {"65,535 random", random_bytes(65535, 256, 71), 0, "|; Each"},
      {"65,536 random", random_bytes(65536, 256, 71), 1, "/; Each"},
      {"five rotations", random_bytes(5 * 65536 + 10, 256, 72), 5, "/; Each"},
  };
  for (const Case &c : cases) {
    Packed p = pack(c.input);
    int lines = 0;
    size_t pos = 0;
    // Progress lines end in two spaces and a carriage return; the closing line has a newline
    // there, so it is not counted.
    while ((pos = p.console.find("  \r", pos)) != std::string::npos) {
      lines++;
      pos++;
    }
    EXPECT_EQ(lines, c.lines) << c.name;
    size_t close = p.console.rfind('\r');
    close = close == std::string::npos ? 0 : close + 1;
    EXPECT_EQ(p.console.compare(close, strlen(c.closing), c.closing), 0) << c.name << ": " << p.console.substr(close, 90);
  }
  Packed one = pack(random_bytes(65536, 256, 71));
  // At exactly 65,536 bytes the progress line already says 100%, in the wording of the closing
  // line, so the text starts with it.
  EXPECT_EQ(one.console.find("|; Each rotation means 64KB are encoded; Done 100%; Compression Ratio: "), 0u)
      << one.console.substr(0, 100);
}

}  // namespace
