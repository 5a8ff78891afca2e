#pragma once
/// @file
/// Text, number and file helpers shared by the dialog and the exchange library.
/// Text is UTF-16 code units; positions are zero-based and "not found" is -1.
/// Text that is no number reads as 0.

#include <cstdint>
#include <string>
#include <string_view>

namespace tz37 {

/// @addtogroup helpers
/// @{

/// The integer that `s` spells; 0 for empty or bad text, which cannot be told from "0".
///
/// Leading spaces (U+0020 only), at most one sign, then decimal digits, or hexadecimal
/// digits after "$", "x", "X", "0x" or "0X". The number must reach the end of the text:
/// trailing spaces, a tab or a full stop make it bad. Decimal values must lie in
/// -2147483648..2147483647; hexadecimal ones up to FFFFFFFF are taken as 32-bit two's
/// complement ("$FFFFFFFF" is -1).
int32_t ToInt(std::u16string_view s);
/// Decimal digits, with "-" for negative values; no plus sign, leading zeros or group
/// separators.
std::u16string IntStr(int32_t v);
/// The number that `s` spells; 0 for empty or bad text.
///
/// Leading spaces, at most one sign, digits with at most one full stop ("5.", ".5"), an
/// optional exponent ("e" or "E", a sign, digits), and nothing after it. The full stop is
/// the only decimal separator, whatever the locale. A comma, a hexadecimal prefix, INF,
/// NAN and trailing spaces make the text bad; a value beyond the range of a double gives 0,
/// one too small for it gives 0 with its sign.
double ToFloat(std::u16string_view s);
/// The shortest text of `v` with at most 15 significant digits, as the host reads numbers.
///
/// Rounded half up at the 15th digit, trailing zeros dropped, a full stop as decimal
/// separator whatever the locale, no group separators: "100", "-2.5", "0.1",
/// "0.333333333333333". Fixed notation for decimal exponents -3 to 15 of the
/// 0.d... × 10^E form ("0.0001"), otherwise "E" notation ("1E15", "9E-5",
/// "1.23456789012346E18"). Zero of either sign is "0"; infinities "INF" and "-INF", NaN
/// "NAN" (the commands never send those).
std::u16string FloatStr(double v);
/// The distance between (x1, y1) and (x2, y2).
double Distance(double x1, double y1, double x2, double y2);
/// Number of UTF-16 code units of `s`.
int32_t StrLength(std::u16string_view s);
/// The code unit at zero-based `index`, as a one-unit string; empty when `index` lies
/// outside the text.
std::u16string CharAt(std::u16string_view s, int32_t index);
/// Zero-based position of the first `sub` in `s` (exact, case-sensitive); -1 when it does
/// not occur or either text is empty.
int32_t PosOf(std::u16string_view sub, std::u16string_view s);
/// The text from zero-based `index` to the end: all of it for a negative index, empty from
/// the length on.
std::u16string SubFrom(std::u16string_view s, int32_t index);
/// Up to `count` code units from zero-based `index`, clipped to the text; a negative index
/// starts at 0 without shortening the count, a negative count gives empty text.
std::u16string SubStr(std::u16string_view s, int32_t index, int32_t count);
/// `s` without spaces, ideographic spaces (U+3000) and code units below U+0020; everything
/// else, U+00A0 and surrogates included, stays in order.
std::u16string DelSpace(std::u16string_view s);
/// True for half-width text: the whole text compared in code-unit order lies between " "
/// and "~" or between U+FF61 and U+FF9F. For one character: printable ASCII or half-width
/// katakana. False for the empty text.
bool IsHankaku(std::u16string_view s);
/// The kind of the first code unit: 1 a high surrogate (U+D800..U+DBFF), 2 a low surrogate
/// (U+DC00..U+DFFF), 0 otherwise and for the empty text.
int32_t SurrogateKind(std::u16string_view s);
/// True when a file (not a folder) named `fn` exists, a link leading to one included;
/// false for an empty name.
bool FileExist(const std::u16string& fn);
/// Deletes the file `fn`: true when it was deleted, false for an empty name and for every
/// failure (no such file, access denied, in use). Never raises.
bool FileDelete(const std::u16string& fn);
/// True while the Escape key is held down at the moment of the call: the keyboard's state
/// (Windows' asynchronous key state), not the message queue; no key press is consumed.
/// Always false in a build for another system, which has no such keyboard state.
bool EscPressed();
/// r + g × 256 + b × 65536, plain 32-bit arithmetic without masking or range checks
/// (wrapping instead of overflowing).
int32_t MakeRGB(int32_t r, int32_t g, int32_t b);

/// Appends exactly IntStr(`v`) to `out`.
void AppendIntStr(std::u16string& out, int32_t v);
/// Appends exactly FloatStr(`v`) to `out`.
void AppendFloatStr(std::u16string& out, double v);
/// True when DelSpace(`s`) would be empty, without building it.
bool IsBlank(std::u16string_view s);

/// @}

}  // namespace tz37
