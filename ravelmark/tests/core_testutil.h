#pragma once
// Shared fixtures of the core tests: a fake clock and sleep, fake codecs behind
// the dispatch, temporary files, and a runner for the built program.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ravelmark.h"

namespace coretest {

// Every reading advances the fake clock by one microsecond; codecs and sleeps add their cost.
inline uint64_t fake_now = 0;
inline std::vector<unsigned> slept;
inline uint64_t fakeclock() { return ++fake_now; }
inline void fakesleep(unsigned s) {
  slept.push_back(s);
  fake_now += (uint64_t)s * 1000000;
}

struct call {
  char dir;  // 'c' or 'd'
  int id;
  int inlen;
  int room;  // capacity for 'c', output length for 'd'
};

// Fake codecs: a copy by default, which can fail, expand, corrupt byte k and cost time.
struct fakecodec {
  int failid = -2;   // id whose compression fails; -1 for every id
  int expand = 0;    // extra bytes written after the copy
  int corrupt = -1;  // byte of each decoded block to flip
  std::map<int, uint64_t> ccost, dcost;  // fake microseconds per call, by id
  std::vector<call> calls;
  std::map<int, std::vector<unsigned char>> lastout;  // last decoded block, by id
};
inline fakecodec fake;

inline int fakecomp(unsigned char *in, int inlen, unsigned char *out, int outsize, int id) {
  fake.calls.push_back({'c', id, inlen, outsize});
  fake_now += fake.ccost[id];
  if (fake.failid == -1 || fake.failid == id) return 0;
  if (inlen + fake.expand > outsize) return 0;
  std::memcpy(out, in, (size_t)inlen);
  std::memset(out + inlen, 0x5a, (size_t)fake.expand);
  return inlen + fake.expand;
}

inline int fakedecomp(unsigned char *in, int inlen, unsigned char *out, int outlen, int id) {
  fake.calls.push_back({'d', id, inlen, outlen});
  fake_now += fake.dcost[id];
  std::memcpy(out, in, (size_t)outlen);
  if (fake.corrupt >= 0 && fake.corrupt < outlen) out[fake.corrupt] ^= 0xff;
  fake.lastout[id].assign(out, out + outlen);
  return outlen;
}

inline const codhook fakehook = {fakecomp, fakedecomp};

// Defaults, fake clock and sleep, fake codecs off.
inline void reset() {
  setdefaults();
  fake = fakecodec();
  fake_now = 0;
  slept.clear();
  tm_clock = fakeclock;
  tm_sleep = fakesleep;
  codtest = nullptr;
}

inline std::vector<unsigned char> bytes(const std::string &s) { return {s.begin(), s.end()}; }

inline std::string hex(const unsigned char *p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; i++) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

inline std::vector<unsigned char> pattern(size_t n, uint32_t seed) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    v[i] = (unsigned char)(seed >> 16);
  }
  return v;
}

// A temporary directory, removed with its files.
struct tempdir {
  std::filesystem::path dir;
  tempdir() {
    char tmpl[] = "/tmp/ravelcoreXXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~tempdir() { std::filesystem::remove_all(dir); }
  std::string file(const std::string &name, const std::vector<unsigned char> &data) const {
    std::string p = (dir / name).string();
    std::ofstream(p, std::ios::binary).write((const char *)data.data(), (std::streamsize)data.size());
    return p;
  }
  std::string path(const std::string &name) const { return (dir / name).string(); }
};

inline std::string slurp(const std::string &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct result {
  int status;
  std::string out, err;
};

inline std::string quote(const std::string &a) {
  std::string q = "'";
  for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the built program in dir with args.
inline result run(const tempdir &t, const std::vector<std::string> &args) {
  std::string cmd = "cd " + quote(t.dir.string()) + " && " + quote(RAVELMARK_BIN);
  for (auto &a : args) cmd += " " + quote(a);
  std::string o = t.path(".out"), e = t.path(".err");
  cmd += " >" + quote(o) + " 2>" + quote(e);
  int rc = std::system(cmd.c_str());
  result r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(o), slurp(e)};
  std::filesystem::remove(o);
  std::filesystem::remove(e);
  return r;
}

// Output lines with the progress marks (everything up to a line's last backspace) removed.
inline std::vector<std::string> lines(const std::string &s) {
  std::vector<std::string> v;
  std::string cur;
  for (char c : s) {
    if (c == '\n') {
      size_t b = cur.rfind('\b');
      v.push_back(b == std::string::npos ? cur : cur.substr(b + 1));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) v.push_back(cur);
  return v;
}

inline std::vector<std::string> fields(const std::string &line) {
  std::vector<std::string> v;
  std::string cur;
  for (char c : line) {
    if (c == '\t') {
      v.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  v.push_back(cur);
  return v;
}

// A result line without its two speeds: sizes, ratio, name, file and the mark.
inline std::string nospeed(const std::string &line) {
  auto f = fields(line);
  if (f.size() < 7) return line;
  std::string s = f[0] + "|" + f[1] + "|" + f[2] + "|" + f[5] + "|" + f[6];
  for (size_t i = 7; i < f.size(); i++) s += "|" + f[i];
  return s;
}

// Calls the program's entry in this process.
inline int ravel(std::vector<std::string> args) {
  args.insert(args.begin(), "ravelmark");
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return ravelmain((int)args.size(), argv.data());
}

}  // namespace coretest
