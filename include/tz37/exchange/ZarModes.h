#pragma once
// The mode argument of the colour and line-type commands and setters: exactly 1 says the
// value is a selection index of the dialog's lists, any other mode a host number.

#include <cstdint>

namespace zar {

inline constexpr int32_t kHostNumber = 0;
inline constexpr int32_t kSelectionIndex = 1;

}  // namespace zar
