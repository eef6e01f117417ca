#pragma once

// KORNIX_ASSERT(condition, what): an invariant the code relies on (the numbered lists at the top of the files
// that keep them, "what" naming one as "page file 3"). Checked in the sanitizer build always (KORNIX_SANITIZE
// defines KORNIX_INVARIANTS_ALWAYS) and elsewhere while the environment variable KORNIX_CHECK_INVARIANTS is set
// (every test sets it, so the test programs and the programs they start check them); otherwise it costs one
// test of a flag. A broken invariant is a fault of the program: it says which and where, and aborts.

#include <cstdio>
#include <cstdlib>

namespace kornix {

[[noreturn]] inline void invariantBroken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "kornix: invariant broken (%s) at %s:%d\n", what, file, line);
  std::abort();
}

inline bool checkingInvariants() {
  static const bool checking = std::getenv("KORNIX_CHECK_INVARIANTS") != nullptr;
  return checking;
}

}  // namespace kornix

#if defined(KORNIX_INVARIANTS_ALWAYS)
#define KORNIX_ASSERT(condition, what) \
  ((condition) ? void(0) : ::kornix::invariantBroken(what, __FILE__, __LINE__))
#else
#define KORNIX_ASSERT(condition, what) \
  ((!::kornix::checkingInvariants() || (condition)) ? void(0) : ::kornix::invariantBroken(what, __FILE__, __LINE__))
#endif
