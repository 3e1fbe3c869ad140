#pragma once
// Stand-in for the Density library's buffer calls: Chameleon, Cheetah and Lion
// map to ever deeper searches of the stand-in LZ engine; the stream records
// the block length. The allocator arguments are accepted and not used.
#include <cstddef>
#include <cstdint>

typedef enum {
  DENSITY_COMPRESSION_MODE_COPY = 0,
  DENSITY_COMPRESSION_MODE_CHAMELEON_ALGORITHM = 1,
  DENSITY_COMPRESSION_MODE_CHEETAH_ALGORITHM = 2,
  DENSITY_COMPRESSION_MODE_LION_ALGORITHM = 3,
} DENSITY_COMPRESSION_MODE;

typedef enum {
  DENSITY_BLOCK_TYPE_DEFAULT = 0,
} DENSITY_BLOCK_TYPE;

typedef enum {
  DENSITY_BUFFER_STATE_OK = 0,
  DENSITY_BUFFER_STATE_ERROR_OUTPUT_BUFFER_TOO_SMALL,
  DENSITY_BUFFER_STATE_ERROR_DURING_PROCESSING,
  DENSITY_BUFFER_STATE_ERROR_INTEGRITY_CHECK_FAIL,
} DENSITY_BUFFER_STATE;

typedef struct {
  DENSITY_BUFFER_STATE state;
  uint_fast64_t bytesRead;
  uint_fast64_t bytesWritten;
} density_buffer_processing_result;

uint8_t density_version_major(void);
uint8_t density_version_minor(void);
uint8_t density_version_revision(void);

// Worst case of density_buffer_compress for n bytes.
uint_fast64_t density_compress_bound(uint_fast64_t n);

density_buffer_processing_result density_buffer_compress(const uint8_t *input_buffer, uint_fast64_t input_size,
                                                         uint8_t *output_buffer, uint_fast64_t output_size,
                                                         DENSITY_COMPRESSION_MODE compression_mode,
                                                         DENSITY_BLOCK_TYPE block_type, void *(*mem_alloc)(size_t),
                                                         void (*mem_free)(void *));
// Restores the recorded block, which must fit output_size bytes.
density_buffer_processing_result density_buffer_decompress(const uint8_t *input_buffer, uint_fast64_t input_size,
                                                           uint8_t *output_buffer, uint_fast64_t output_size,
                                                           void *(*mem_alloc)(size_t), void (*mem_free)(void *));
