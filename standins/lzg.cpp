/*
 * Turns an encoder record into settings for the LZ stage of the shared packer and codes one memory
 * block with them. Decoding takes no record, only the stream and an output capacity, and both
 * directions report failure as 0.
 */
#include "lzg.h"

#include <cstddef>

#include "engpack.h"

void LZG_InitEncoderConfig(lzg_encoder_config_t *aConfig) {
  aConfig->level = LZG_LEVEL_DEFAULT;
  aConfig->fast = 1;
  aConfig->progressfun = nullptr;
  aConfig->userdata = nullptr;
}

lzg_uint32_t LZG_MaxEncodedSize(lzg_uint32_t aInSize) { return (lzg_uint32_t)sti::pknbound(aInSize); }

lzg_uint32_t LZG_Encode(const unsigned char *aIn, lzg_uint32_t aInSize, unsigned char *aOut, lzg_uint32_t aOutSize,
                        lzg_encoder_config_t *aConfig) {
  int level = aConfig ? aConfig->level : LZG_LEVEL_DEFAULT;
  if (level < LZG_LEVEL_1) level = LZG_LEVEL_1;
  if (level > LZG_LEVEL_9) level = LZG_LEVEL_9;
  bool fast = aConfig ? aConfig->fast != 0 : true;
  sti::pkcfg c = {};
  c.lz = true;
  c.lzc.hbits = 16;
  // In fast mode level 5 tries 1 << 4 = 16 candidates and level 9 tries 256.
  c.lzc.depth = fast ? 1 << (level - 1) : 1;
  c.lzc.lazy = level >= 5;
  c.lzc.minmatch = 4;
  // Level 1 gives 4 KiB, level 5 64 KiB and level 9 1 MiB.
  c.lzc.window = 1u << (level + 11);
  long r = sti::pkncomp(aIn, aInSize, aOut, aOutSize, &c, nullptr);
  if (aConfig && aConfig->progressfun) aConfig->progressfun(100, aConfig->userdata);
  return r < 0 ? 0 : (lzg_uint32_t)r;
}

lzg_uint32_t LZG_Decode(const unsigned char *aIn, lzg_uint32_t aInSize, unsigned char *aOut, lzg_uint32_t aOutSize) {
  size_t n;
  long r = sti::pkndecomp(aIn, aInSize, aOut, aOutSize, &n);
  // Input bytes left over after the block count as damage.
  return r < 0 || (lzg_uint32_t)r != aInSize ? 0 : (lzg_uint32_t)n;
}
