// What a fuzz target holds true of every input: a claim that fails ends the
// run at once, so libFuzzer keeps the input that broke it.
#pragma once

#include <cstdlib>

namespace talovex::test {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace talovex::test
