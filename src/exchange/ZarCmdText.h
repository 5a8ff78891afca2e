#pragma once
// Pieces of output lines shared by the command writers.

#include <cmath>
#include <string>
#include <string_view>

#include <tz37/util/MyFunc.h>

namespace zar {

// The host reads one command per line, so a free text, font name or comment must not
// carry a line break: every code unit below U+0020 is dropped, everything else is kept.
inline void AppendFreeText(std::u16string& out, std::u16string_view s) {
  size_t run = 0;  // start of the current run of kept code units
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] < 0x20) {
      out.append(s.substr(run, i - run));
      run = i + 1;
    }
  }
  out.append(s.substr(run));
}

// Appends the numbers, separated by single spaces. NaN and infinities are no numbers to
// the host: when one is among them nothing is appended and the result is false, and the
// caller sends no line at all (an entity is then skipped like a degenerate one).
template <class... Rest>
[[nodiscard]] bool AppendFields(std::u16string& line, double first, Rest... rest) {
  if (!std::isfinite(first) || !(std::isfinite(rest) && ...)) return false;
  tz37::AppendFloatStr(line, first);
  ((line += u' ', tz37::AppendFloatStr(line, rest)), ...);
  return true;
}

// Lines are built in one reused buffer and stored at their exact length (SendMem copies
// them): a buffer sized for the worst case would be kept by every one of a million stored
// lines.
inline std::u16string& NewLine(std::u16string_view keyword) {
  thread_local std::u16string line;
  line.assign(keyword);
  return line;
}

inline std::u16string FreeText(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  AppendFreeText(out, s);
  return out;
}

}  // namespace zar
