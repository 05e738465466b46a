// Part of every test program: a programming fault that a user's build
// survives (zova_switches.h, StopAtProgramFaults) stops the test program
// instead, so the test that reaches it fails at once, naming the fault.

#include "common/zova_switches.h"

namespace {

const bool StopsAtProgramFaults = [] {
  zova::StopAtProgramFaults = true;
  return true;
}();

}  // namespace
