#pragma once
// A scripted Escape key for the tests of the sends that poll it.
#include <cstdint>

#include "platform/KeyState.h"

namespace tztest {

// A keyboard whose Escape key is down at exactly one poll (1-based; 0 never); it counts
// the polls.
struct EscScript {
  int32_t downAt = 0;
  int32_t polls = 0;
  static bool Source(void* ctx) {
    auto* s = static_cast<EscScript*>(ctx);
    return ++s->polls == s->downAt;
  }
};

// Puts the script in place of the keyboard for its lifetime.
class EscGuard {
 public:
  explicit EscGuard(EscScript& s) { platform::SetEscapeKeySource(&EscScript::Source, &s); }
  ~EscGuard() { platform::SetEscapeKeySource(nullptr, nullptr); }
  EscGuard(const EscGuard&) = delete;
  EscGuard& operator=(const EscGuard&) = delete;
};

}  // namespace tztest
