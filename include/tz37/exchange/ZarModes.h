#pragma once
/// @file
/// The mode argument of the colour and line-type commands and setters: exactly 1 says the
/// value is a selection index of the dialog's lists, any other mode a host number.

#include <cstdint>

namespace zar {

/// @addtogroup model
/// @{

/// Mode 0: the colour or line type given is a host number (colour 1..9, 10, 101..356),
/// sent or stored unchanged. Every mode other than 1 means the same.
inline constexpr int32_t kHostNumber = 0;
/// Mode 1: the colour or line type given is a selection index of the host's lists. For
/// colours: 0 and below the current colour `CurCol`, 1..9 unchanged, 10..265 the SXF
/// colours 101..356 (zar::SelectionColNo()). For line types: 0 and below `CurLtp`, 1..9
/// unchanged, 10..18 + 1, 19 and above + 12.
inline constexpr int32_t kSelectionIndex = 1;

/// @}

}  // namespace zar
