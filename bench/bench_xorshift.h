#pragma once
// A small fixed-seed generator for the benchmark inputs (xorshift64), so the
// same data are built on every run.

#include <cstdint>

namespace zova::bench {

struct TXorShift {
  uint64_t State;
  uint64_t operator()() {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
  }
};

}  // namespace zova::bench
