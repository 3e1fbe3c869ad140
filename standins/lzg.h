#pragma once
// Stand-in for liblzg: levels 1 to 9 widen the window and deepen the search
// of the stand-in LZ engine (lazy from level 5); fast mode keeps the hash
// chains, without it each position tries one candidate. The stream records
// the block length.

typedef unsigned int lzg_uint32_t;
typedef int lzg_bool_t;
typedef lzg_bool_t (*LZGPROGRESSFUN)(int progress, void *userdata);

#define LZG_LEVEL_1 1
#define LZG_LEVEL_9 9
#define LZG_LEVEL_DEFAULT 5

typedef struct {
  int level;
  lzg_bool_t fast;
  LZGPROGRESSFUN progressfun;
  void *userdata;
} lzg_encoder_config_t;

void LZG_InitEncoderConfig(lzg_encoder_config_t *aConfig);
lzg_uint32_t LZG_MaxEncodedSize(lzg_uint32_t aInSize);
// Returns the encoded size, or 0 when it does not fit aOutSize.
lzg_uint32_t LZG_Encode(const unsigned char *aIn, lzg_uint32_t aInSize, unsigned char *aOut, lzg_uint32_t aOutSize,
                        lzg_encoder_config_t *aConfig);
// Returns the decoded size, or 0 when damaged or larger than aOutSize.
lzg_uint32_t LZG_Decode(const unsigned char *aIn, lzg_uint32_t aInSize, unsigned char *aOut, lzg_uint32_t aOutSize);
