/*
 * Wraps the shared packer, in the variant that records the block length, behind Density's result
 * struct. Both buffer calls start from an OK result with zero counts and fill the counts in only
 * on success, so state must be read first. The compression mode picks the search settings;
 * decompression takes none.
 */
#include "density.h"

#include "engpack.h"

uint8_t density_version_major(void) { return 0; }
uint8_t density_version_minor(void) { return 12; }
uint8_t density_version_revision(void) { return 5; }

uint_fast64_t density_compress_bound(uint_fast64_t n) { return sti::pknbound(n); }

density_buffer_processing_result density_buffer_compress(const uint8_t *input_buffer, uint_fast64_t input_size,
                                                         uint8_t *output_buffer, uint_fast64_t output_size,
                                                         DENSITY_COMPRESSION_MODE compression_mode,
                                                         DENSITY_BLOCK_TYPE, void *(*)(size_t), void (*)(void *)) {
  static const sti::lzcfg kModes[4] = {
      {12, 1, 0, 4, 1u << 16}, {12, 1, 0, 4, 1u << 16}, {16, 1, 0, 4, 1u << 16}, {16, 4, 1, 4, 1u << 18}};
  density_buffer_processing_result res = {DENSITY_BUFFER_STATE_OK, 0, 0};
  // The cast turns a negative mode into a large number, so this one test keeps the index into
  // kModes in range.
  if ((unsigned)compression_mode > 3) {
    res.state = DENSITY_BUFFER_STATE_ERROR_DURING_PROCESSING;
    return res;
  }
  sti::pkcfg c = {};
  // Copy mode switches the LZ stage off; its row in kModes keeps the index equal to the mode.
  c.lz = compression_mode != DENSITY_COMPRESSION_MODE_COPY;
  c.lzc = kModes[compression_mode];
  long r = sti::pkncomp(input_buffer, input_size, output_buffer, output_size, &c, nullptr);
  if (r < 0) {
    res.state = DENSITY_BUFFER_STATE_ERROR_OUTPUT_BUFFER_TOO_SMALL;
    return res;
  }
  res.bytesRead = input_size;
  res.bytesWritten = (uint_fast64_t)r;
  return res;
}

density_buffer_processing_result density_buffer_decompress(const uint8_t *input_buffer, uint_fast64_t input_size,
                                                           uint8_t *output_buffer, uint_fast64_t output_size,
                                                           void *(*)(size_t), void (*)(void *)) {
  density_buffer_processing_result res = {DENSITY_BUFFER_STATE_OK, 0, 0};
  size_t n;
  long r = sti::pkndecomp(input_buffer, input_size, output_buffer, output_size, &n);
  // The stream must use up input_size exactly, so trailing bytes are an error.
  if (r < 0 || (uint_fast64_t)r != input_size) {
    res.state = DENSITY_BUFFER_STATE_ERROR_DURING_PROCESSING;
    return res;
  }
  res.bytesRead = input_size;
  res.bytesWritten = n;
  return res;
}
