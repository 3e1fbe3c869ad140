// Writes a target's seeds, one file each, into the folder given.
#include <cstdio>

#include "fuzzing.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  fuzzseeds seeds;
  fuzz_seeds(&seeds);
  for (size_t i = 0; i < seeds.size(); i++) {
    std::string name = std::string(argv[1]) + "/seed-" + std::to_string(i);
    FILE *f = fopen(name.c_str(), "wb");
    if (!f || fwrite(seeds[i].data(), 1, seeds[i].size(), f) != seeds[i].size() || fclose(f) != 0) {
      perror(name.c_str());
      return 1;
    }
  }
  return 0;
}
