#pragma once
// The keyboard state, sampled at the moment of the call (never the message queue).

namespace platform {

// True while the Escape key is held down.
bool EscapeKeyDown();

// Tests replace the keyboard with a source of their own; nullptr restores the real one.
// The native build has no keyboard: without a source, Escape is never down.
using KeySource = bool (*)(void* context);
void SetEscapeKeySource(KeySource source, void* context);

}  // namespace platform
