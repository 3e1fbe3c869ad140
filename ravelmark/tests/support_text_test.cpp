/*
 * Covers text detection, error reporting and thread start. The detection tests go from the byte
 * class table to the UTF-8 check and then to the whole encoding verdict, with raw bytes as input.
 * The error test swaps the global handler and must put it back, since later code in the process
 * shares it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "eno.h"
#include "ftype.h"
#include "thread.h"

namespace {

TEST(SupportFtype, ByteClasses) {
  // The ranges cover 0 to 255 without a gap, so a change to any entry of the table shows up here.
  struct Case {
    int lo, hi, cls;
  } cases[] = {
      {0, 6, 0},     {7, 10, 1},    {11, 11, 0},   {12, 13, 1},   {14, 26, 0},   {27, 27, 1},  {28, 31, 0},
      {32, 126, 1},  {127, 127, 0}, {128, 132, 3}, {133, 133, 1}, {134, 159, 3}, {160, 255, 2},
  };
  for (const Case &c : cases)
    for (int b = c.lo; b <= c.hi; b++) EXPECT_EQ(text_chars[b], c.cls) << b;
}

TEST(SupportFtype, LooksUtf8) {
  // The verdicts are 2 when a multi-byte sequence was decoded, 1 when only plain text was seen, 0
  // for a control byte that is not text and -1 for a malformed sequence. The copy holds one byte
  // per character, the low 8 bits of its code point.
  struct Case {
    std::string data;
    int want;
    std::string copy;
  } cases[] = {
      {"", 1, ""},
      {"plain text\n", 1, "plain text\n"},
      {"caf\xc3\xa9", 2, "caf\xe9"},
      {"\xe2\x82\xac!", 2, std::string("\xac!")},  // U+20AC, low 8 bits
      {"\xf0\x9f\x98\x80", 2, std::string(1, '\0')},  // U+1F600
      {"a\x01", 0, "a"},
      {"\x80", -1, ""},
      {"\xfe", -1, ""},
      {"\xff\x80", -1, ""},
      {"\xc3\x41", -1, ""},
      {"ab\xc3", 1, "ab"},                 // cut off: verdict so far
      {"\xc3\xa9\xe2\x82", 2, "\xe9"},
      {"\xc3\xa9\x01", 0, "\xe9"},
  };
  for (const Case &c : cases) {
    const unsigned char *d = (const unsigned char *)c.data.data();
    // Both output pointers may be null, and the verdict must be the same with and without them.
    EXPECT_EQ(file_looks_utf8(d, c.data.size(), nullptr, nullptr), c.want) << c.data;
    std::string copy(c.data.size() + 1, '#');
    size_t n = 99;
    EXPECT_EQ(file_looks_utf8(d, c.data.size(), (unsigned char *)&copy[0], &n), c.want);
    // The copy is compared only for verdicts above 0.
    if (c.want > 0) EXPECT_EQ(copy.substr(0, n), c.copy) << c.data;
  }
}

TEST(SupportFtype, Encoding) {
  // A byte of class 2 such as 0xe9 gives 37, while one byte of class 3 such as 0x90 is enough to
  // give 38.
  struct Case {
    std::string data;
    int want;
    std::string text;
  } cases[] = {
      {"", 32, ""},
      {"hello\r\n", 32, "hello\r\n"},
      {"a\x85z", 32, "a\x85z"},  // 133 counts as text
      {"\xef\xbb\xbf" "abc", 33, "abc"},
      {"\xef\xbb\xbf", 34, "\xff"},  // the mark alone is one sequence (U+FEFF)
      {"caf\xc3\xa9", 34, "caf\xe9"},
      {std::string("\xff\xfeh\0i\0", 6), 35, "hi"},
      {std::string("\xfe\xff\0h\0i", 6), 36, "hi"},
      {std::string("\xff\xfe\x01\0", 4), 0, ""},
      {"caf\xe9", 37, "caf\xe9"},
      {"x\x90y", 38, "x\x90y"},
      {"x\xe9\x90", 38, "x\xe9\x90"},
      {std::string("a\0b", 3), 0, ""},
  };
  for (const Case &c : cases) {
    unsigned char *text = nullptr;
    size_t n = 99;
    EXPECT_EQ(file_encoding((const unsigned char *)c.data.data(), c.data.size(), &text, &n), c.want) << c.data;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string((char *)text, n), c.text) << c.data;
    // The buffer must reach at least one byte beyond the input length and be zero from the end of
    // the text onwards.
    for (size_t i = n; i <= c.data.size(); i++) EXPECT_EQ(text[i], 0) << c.data << " at " << i;
    // The caller owns the buffer whatever the verdict, including 0.
    free(text);
  }
}

struct Seen {
  int code = 0;
  std::string text;
};
// Global because the handler is a plain function pointer with no argument for the test's own
// state.
Seen seen;
int record(int code, const char *text) {
  seen.code = code;
  seen.text = text;
  return 0;
}

TEST(SupportEno, HandlerGetsTheFormattedMessage) {
  ASSERT_EQ(err_handler, &err_msg);
  testing::internal::CaptureStdout();
  // err_error returns the negated code, so 5 gives -5 and, further down, -3 gives 3.
  EXPECT_EQ(err_error(5, "bad %s at %d", "block", 7), -5);
  EXPECT_EQ(err_msg(2, "plain"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: 5 bad block at 7\nError: 2 plain\n");

  err_handler = record;
  std::string longtext(5000, 'x');
  EXPECT_EQ(err_error(-3, "%s", longtext.c_str()), 3);
  EXPECT_EQ(seen.code, -3);
  // The formatted message is cut to 2047 characters, here from 5000.
  EXPECT_EQ(seen.text, std::string(2047, 'x'));
  err_handler = err_msg;
}

void *bump(void *arg) {
  ++*(int *)arg;
  return arg;
}

TEST(SupportThread, StartsAndJoins) {
  int value = 41;
  pthread_t t = thread_create(bump, &value);
  ASSERT_NE(t, (pthread_t)-1);
  void *result = nullptr;
  ASSERT_EQ(pthread_join(t, &result), 0);
  EXPECT_EQ(result, &value);
  // Reading value without a lock is fine here because pthread_join orders the thread's write
  // before it.
  EXPECT_EQ(value, 42);
}

}  // namespace
