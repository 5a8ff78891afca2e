// Keyboard: the Escape key's state, sampled from the platform layer.
#include <tz37/util/MyFunc.h>

#include "platform/KeyState.h"

namespace tz37 {

bool EscPressed() { return platform::EscapeKeyDown(); }

}  // namespace tz37
