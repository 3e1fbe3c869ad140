/*
 * Maps the caller's settings onto the stage chain: optional LZ, the block sort, then the entropy
 * coder that coder selects. Parameters are checked before any work, and blockSorter is checked but
 * does not change the stream.
 */
#include "libbsc.h"

#include "engpack.h"

static int bsc_features = LIBBSC_FEATURE_NONE;

int bsc_init(int features) {
  bsc_features = features;
  return LIBBSC_NO_ERROR;
}

int bsc_compress(const unsigned char *input, unsigned char *output, int n, int lzpHashSize, int lzpMinLen,
                 int blockSorter, int coder, int) {
  if (n < 0 || coder < LIBBSC_CODER_NONE || coder > LIBBSC_CODER_QLFC_ADAPTIVE) return LIBBSC_BAD_PARAMETER;
  if (blockSorter != LIBBSC_BLOCKSORTER_BWT && (blockSorter < LIBBSC_BLOCKSORTER_ST3 || blockSorter > LIBBSC_BLOCKSORTER_ST8))
    return LIBBSC_BAD_PARAMETER;
  sti::pkcfg c = {};
  if (lzpHashSize) {
    if (lzpHashSize < 10 || lzpHashSize > 28 || lzpMinLen < 4 || lzpMinLen > 255) return LIBBSC_BAD_PARAMETER;
    c.lz = true;
    c.lzc = {lzpHashSize > 24 ? 24 : lzpHashSize, 1, 0, lzpMinLen, 1u << 22};
  }
  c.bwt = true;
  // With no coder and no LZ the sort leaves the length as it was, so pkcomp ends up storing the
  // block.
  c.ent = coder == LIBBSC_CODER_QLFC_STATIC ? sti::PK_HUF : coder == LIBBSC_CODER_QLFC_ADAPTIVE ? sti::PK_AC1 : sti::PK_NONE;
  c.shift = 4;
  c.hufmax = 12;
  long r = sti::pkncomp(input, (size_t)n, output, (size_t)n + LIBBSC_HEADER_SIZE, &c, nullptr);
  // The capacity of n + 16 covers pkncomp's worst case of n + 11, so a failure here is not for
  // want of output space.
  return r < 0 ? LIBBSC_NOT_ENOUGH_MEMORY : (int)r;
}

int bsc_decompress(const unsigned char *input, int inputSize, unsigned char *output, int outputSize, int) {
  if (inputSize < 0 || outputSize < 0) return LIBBSC_BAD_PARAMETER;
  size_t n;
  long r = sti::pkndecomp(input, (size_t)inputSize, output, (size_t)outputSize, &n);
  return r == inputSize ? LIBBSC_NO_ERROR : LIBBSC_DATA_CORRUPT;
}
