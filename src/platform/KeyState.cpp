#include "platform/KeyState.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {
namespace {

KeySource g_source = nullptr;
void* g_context = nullptr;

}  // namespace

bool EscapeKeyDown() {
  if (g_source) return g_source(g_context);
#ifdef _WIN32
  // The high bit is the key's state now; the low bit (pressed since the last call) is
  // shared with other programs and says nothing reliable.
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
#else
  return false;
#endif
}

void SetEscapeKeySource(KeySource source, void* context) {
  g_source = source;
  g_context = source ? context : nullptr;
}

}  // namespace platform
