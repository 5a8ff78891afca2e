// Strings: lengths, zero-based substrings with clipping, space removal and character tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <tz37/util/MyFunc.h>

namespace {

// Code units that DelSpace drops: control characters, the space and the ideographic space.
bool IsSpaceUnit(char16_t c) { return c < 0x20 || c == 0x20 || c == 0x3000; }

std::size_t ClipStart(std::u16string_view s, int32_t index) {
  if (index < 0) return 0;
  const std::size_t i = static_cast<std::size_t>(index);
  return i > s.size() ? s.size() : i;
}

}  // namespace

namespace tz37 {

int32_t StrLength(std::u16string_view s) { return static_cast<int32_t>(s.size()); }

std::u16string CharAt(std::u16string_view s, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= s.size()) return {};
  return std::u16string(1, s[static_cast<std::size_t>(index)]);
}

int32_t PosOf(std::u16string_view sub, std::u16string_view s) {
  if (sub.empty() || s.empty()) return -1;
  const std::size_t pos = s.find(sub);
  return pos == std::u16string_view::npos ? -1 : static_cast<int32_t>(pos);
}

std::u16string SubFrom(std::u16string_view s, int32_t index) {
  return std::u16string(s.substr(ClipStart(s, index)));
}

std::u16string SubStr(std::u16string_view s, int32_t index, int32_t count) {
  if (count < 0) return {};
  return std::u16string(s.substr(ClipStart(s, index), static_cast<std::size_t>(count)));
}

std::u16string DelSpace(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s)
    if (!IsSpaceUnit(c)) out.push_back(c);
  return out;
}

bool IsBlank(std::u16string_view s) {
  for (char16_t c : s)
    if (!IsSpaceUnit(c)) return false;
  return true;
}

bool IsHankaku(std::u16string_view s) {
  // Whole-text ordinal comparison, so a longer text counts when it sorts inside a range.
  return (s >= std::u16string_view(u" ") && s <= std::u16string_view(u"~")) ||
         (s >= std::u16string_view(u"\uFF61") && s <= std::u16string_view(u"\uFF9F"));
}

int32_t SurrogateKind(std::u16string_view s) {
  if (s.empty()) return 0;
  const char16_t c = s[0];
  if (c >= 0xD800 && c <= 0xDBFF) return 1;
  if (c >= 0xDC00 && c <= 0xDFFF) return 2;
  return 0;
}

}  // namespace tz37
