#pragma once
// The tests' time bounds, for instrumented builds too.

#include <QtGlobal>

namespace testing_support {

// A time bound grown by PELMORA_TEST_TIME_SCALE (a whole number, 1 when
// unset): instrumented builds run the tests several times slower, and
// scripts/sanitize.sh sets it for them.
inline int scaledMs(int ms) {
  static const int scale = [] {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("PELMORA_TEST_TIME_SCALE", &ok);
    return ok && v > 1 ? v : 1;
  }();
  return ms * scale;
}

}  // namespace testing_support
