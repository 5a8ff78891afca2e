#pragma once
// Host colour numbers: what a selection index of the dialog's list stands for, the fixed
// screen colours of the builder's table, and the colour a list entry shows as its sample.

#include <cstdint>
#include <optional>

class TJGdata;

namespace zar {

// The host colour number of selection index a: curCol for 0 and below, 1..9 unchanged,
// a + 91 from 10 on (wrapping like plain 32-bit arithmetic for absurd indexes).
int32_t SelectionColNo(int32_t a, int32_t curCol);

// Packed RGB (r + g*256 + b*65536) of the host colour numbers with a fixed colour (1..9
// and 101..116); none for every other number. Black is a value, not a missing entry.
std::optional<int32_t> FixedColourRGB(int32_t n);

// The sample colour of list entry `index` for a model read from the exchange file: the
// host's own screen colour from "hrgb" when the file carried one (a table of zeros counts
// as none), else the fixed colour; none when neither knows the number. Never a guess.
std::optional<int32_t> EntrySampleRGB(const TJGdata& jg, int32_t index);

}  // namespace zar
