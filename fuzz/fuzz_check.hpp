// What the fuzz targets share: a failed property stops the process, so that
// libFuzzer (or the replay driver's caller) reports the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#define PV_FUZZ_CHECK(condition)                                                      \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)
