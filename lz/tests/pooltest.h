#pragma once
// Fixtures of the tests that run on the memory pool.
#include <gtest/gtest.h>

#include <memory>

#include "lzopt_.h"
#include "mem.h"

// A started pool, destroyed after each test with every arena handed back
// (arenas 3 and 7 are held back by the start flags).
class PoolTest : public ::testing::Test {
 protected:
  std::unique_ptr<mpool> pool{new mpool};
  void SetUp() override {
    mpstart(0x88);
    mpinit(pool.get());
  }
  void TearDown() override {
    mpdestroy(pool.get());
    for (int e = 0; e < mparenas; e++) EXPECT_EQ(arenanum[e], e == 3 || e == 7 ? -1 : 0) << "arena " << e;
  }
};

// The optimal encoders' start: the pool's limits and the price tables.
class OptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mpstart(0x88);
    logtabini();
  }
};
