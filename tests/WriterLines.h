#pragma once
// Reading back what the command writers sent, as UTF-8 for readable failure messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <tz37/exchange/ZarGaibu.h>

namespace tztest {

inline std::string ToUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00u);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The lines in t_Mem from `from` up to t_MemN.
inline std::vector<std::string> SentLines(const TJGdata& jg, int32_t from = 0) {
  std::vector<std::string> out;
  for (int32_t i = from; i < jg.t_MemN; ++i) out.push_back(ToUtf8(jg.t_Mem[static_cast<size_t>(i)]));
  return out;
}

// The lines that `run` sends.
inline std::vector<std::string> LinesOf(TJGdata& jg, const std::function<void(TJGdata&)>& run) {
  const int32_t from = jg.t_MemN;
  run(jg);
  return SentLines(jg, from);
}

// One row of a command table: what to call on a fresh writer and what it must send.
struct CommandCase {
  const char* name;
  std::function<void(TJGdata&)> run;
  std::vector<std::string> lines;
};

// Runs every row on a writer just reset by S_Init, as a run starts.
inline void RunCases(const std::vector<CommandCase>& cases) {
  for (const CommandCase& c : cases) {
    TJGdata jg;
    jg.S_Init();
    EXPECT_EQ(LinesOf(jg, c.run), c.lines) << c.name;
  }
}

}  // namespace tztest
