#pragma once
// General routines: aligned allocation, searching, hashing, checksums, dumps.
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The largest prime below each power of two from 2^3 to 2^32.
extern const uint32_t primes[30];
// CRC-16, CCITT polynomial 0x1021, most significant bit first.
extern const uint16_t (&crc_table)[256];

void *amalloc(size_t size, size_t alignment);
void afree(void *block);

int binsearch(int x, const int *sorted, int count);

uint32_t MurmurHash2(const void *key, int length, uint32_t seed);
uint64_t MurmurHash64(const void *key, int length, uint64_t seed);
uint32_t strhash611(const char *text);

uint16_t crc16(const void *data, size_t length, uint16_t crc);

int memdump(FILE *stream, const void *data, size_t count);
int memcasecmp(const void *a, const void *b, size_t length);

// text receives 32 (int2bin) or 64 (lint2bin) digits and a terminating zero.
void int2bin(uint32_t x, char *text);
void lint2bin(uint64_t x, char *text);

int pc(int c);

// Ends the process abnormally when n is above the largest entry of primes.
uint32_t prime_geq(uint64_t n);
