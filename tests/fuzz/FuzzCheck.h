// A property check that holds in every build type: the fuzzer must see a failed property as a
// crash, and assert() is gone under NDEBUG.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                               \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

#include <exception>
#include <string>

// what() is a C string, so a message is carried up to its first zero byte (the error box shows
// it the same way).
inline bool MessageIs(const std::exception& e, const std::string& message) {
  return std::string(e.what()) == std::string(message.c_str());
}
