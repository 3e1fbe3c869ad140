#pragma once
// Stand-in for the BriefLz library: its packer with caller work memory and
// its bounded depacker, over the stand-in LZ engine.
#include <cstddef>

#define BLZ_ERROR ((unsigned long)(-1))

// Work memory for blocks of up to length bytes.
long blz_workmem_size(long length);
// Worst case of blz_pack.
unsigned long blz_max_packed_size(unsigned long src_size);
// Packs src_size bytes; workmem must hold blz_workmem_size(n) for some n >=
// src_size. Returns the packed size, or BLZ_ERROR without work memory.
unsigned long blz_pack(const void *src, void *dst, unsigned long src_size, void *workmem);
// Unpacks exactly depacked_size bytes from the src_size bytes at src;
// returns depacked_size, or BLZ_ERROR on a damaged stream.
unsigned long blz_depack_safe(const void *src, unsigned long src_size, void *dst, unsigned long depacked_size);
