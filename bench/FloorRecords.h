#pragma once
// What both floor programs do to the text, in whichever code unit they hold it (the UTF-8
// bytes as read, or UTF-16 as the library works): split it into records without allocating
// per line or field, every number converted into one array of values, and write the records
// back as lines. A record points into the text, so the text is kept until the output is
// written, as a model would keep it.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace tzbench {

struct FloorRecord {
  uint32_t keyFrom, keyLen;    // first field, when it is no number
  uint32_t valueFrom, values;  // its numbers in the value array
  uint32_t textFrom, textLen;  // the free text after a double quote
  bool hasKey, hasText;
};

// The longest shortest form of a double ("-2.2250738585072014e-308").
inline constexpr size_t kNumberChars = 24;

inline bool ParseNumber(const char* f, size_t len, double& v) {
  const auto r = std::from_chars(f, f + len, v);
  return r.ec == std::errc{} && r.ptr == f + len;
}

inline bool ParseNumber(const char16_t* f, size_t len, double& v) {
  char buf[64];
  if (len == 0 || len > sizeof buf) return false;
  for (size_t k = 0; k < len; ++k) {
    if (f[k] >= 0x80) return false;
    buf[k] = static_cast<char>(f[k]);
  }
  return ParseNumber(buf, len, v);
}

// Calls line(p, e) for every line t[p, e) of t[from, size) (CR LF, LF or CR after each).
template <class Char, class Line>
void ForEachLine(const Char* t, size_t from, size_t size, Line&& line) {
  size_t p = from;
  while (p < size) {
    size_t e = p;
    while (e < size && t[e] != Char('\r') && t[e] != Char('\n')) ++e;
    line(p, e);
    p = e;
    if (p < size && t[p] == Char('\r')) ++p;
    if (p < size && t[p] == Char('\n')) ++p;
  }
}

// Splits the line t[p, e) into fields apart by blanks: key(f, q) for a first field that is
// no number, number(v) for each number, text(q) for the free text from t[q] after a double
// quote, which ends the line. Returns whether the line held any of them.
template <class Char, class Key, class Number, class Text>
bool SplitLine(const Char* t, size_t p, size_t e, Key&& key, Number&& number, Text&& text) {
  const auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  bool any = false;
  bool first = true;
  for (size_t q = p; q < e;) {
    while (q < e && blank(t[q])) ++q;
    if (q >= e) break;
    if (t[q] == Char('"')) {
      text(q + 1);
      return true;
    }
    const size_t f = q;
    while (q < e && !blank(t[q])) ++q;
    double v;
    if (ParseNumber(t + f, q - f, v)) {
      number(v);
      any = true;
    } else if (first) {
      key(f, q);
      any = true;
    }
    first = false;
  }
  return any;
}

// Appends the records of the lines of t[from, size).
template <class Char>
void SplitRecords(const Char* t, size_t from, size_t size, std::vector<FloorRecord>& records,
                  std::vector<double>& values) {
  ForEachLine(t, from, size, [&](size_t p, size_t e) {
    FloorRecord r{};
    r.valueFrom = static_cast<uint32_t>(values.size());
    const bool any = SplitLine(
        t, p, e,
        [&](size_t f, size_t q) {
          r.hasKey = true;
          r.keyFrom = static_cast<uint32_t>(f);
          r.keyLen = static_cast<uint32_t>(q - f);
        },
        [&](double v) {
          values.push_back(v);
          ++r.values;
        },
        [&](size_t q) {
          r.hasText = true;
          r.textFrom = static_cast<uint32_t>(q);
          r.textLen = static_cast<uint32_t>(e - q);
        });
    if (any) records.push_back(r);
  });
}

// Writes every record as a line at o, fields apart by a space, and returns the end. o needs
// room for the keys and texts, kNumberChars + 1 per value and lineEnd + 2 per record.
template <class Char>
Char* WriteRecords(const Char* t, const std::vector<FloorRecord>& records,
                   const std::vector<double>& values, std::basic_string_view<Char> lineEnd,
                   Char* o) {
  for (const FloorRecord& r : records) {
    bool sep = false;
    if (r.hasKey) {
      for (uint32_t k = 0; k < r.keyLen; ++k) *o++ = t[r.keyFrom + k];
      sep = true;
    }
    for (uint32_t k = 0; k < r.values; ++k) {
      if (sep) *o++ = Char(' ');
      const double v = values[r.valueFrom + k];
      if constexpr (sizeof(Char) == 1) {
        o = std::to_chars(o, o + kNumberChars, v).ptr;
      } else {
        char buf[kNumberChars];
        const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        for (const char* c = buf; c != end; ++c) *o++ = static_cast<Char>(*c);
      }
      sep = true;
    }
    if (r.hasText) {
      *o++ = Char(' ');
      *o++ = Char('"');
      for (uint32_t k = 0; k < r.textLen; ++k) *o++ = t[r.textFrom + k];
    }
    for (Char c : lineEnd) *o++ = c;
  }
  return o;
}

// byte_floor's whole pass: each line of t[from, size) split as SplitRecords splits it and
// written at o as WriteRecords writes it as soon as it is split, every number through
// from_chars and to_chars; returns the end.
inline char* RewriteLines(const char* t, size_t from, size_t size, char* o) {
  ForEachLine(t, from, size, [&](size_t p, size_t e) {
    char* const start = o;
    bool sep = false;
    const auto separate = [&] {
      if (sep) *o++ = ' ';
      sep = true;
    };
    const bool any = SplitLine(
        t, p, e,
        [&](size_t f, size_t q) {
          separate();
          o = std::copy(t + f, t + q, o);
        },
        [&](double v) {
          separate();
          o = std::to_chars(o, o + kNumberChars, v).ptr;
        },
        [&](size_t q) {
          *o++ = ' ';  // a text follows the other fields after a space, as WriteRecords puts it
          *o++ = '"';
          o = std::copy(t + q, t + e, o);
        });
    if (any) {
      *o++ = '\r';
      *o++ = '\n';
    } else {
      o = start;
    }
  });
  return o;
}

// The whole file at `path` in a new buffer of `size` bytes; null when it cannot be read.
inline std::unique_ptr<char[]> ReadInput(const char* path, size_t& size) {
  std::FILE* in = std::fopen(path, "rb");
  if (!in) return nullptr;
  std::fseek(in, 0, SEEK_END);
  size = static_cast<size_t>(std::ftell(in));
  std::fseek(in, 0, SEEK_SET);
  std::unique_ptr<char[]> bytes(new char[size]);
  const bool read = std::fread(bytes.get(), 1, size, in) == size;
  std::fclose(in);
  return read ? std::move(bytes) : nullptr;
}

inline bool WriteOutput(const char* path, const void* bytes, size_t n) {
  std::FILE* f = std::fopen(path, "wb");
  return f && std::fwrite(bytes, 1, n, f) == n && std::fclose(f) == 0;
}

}  // namespace tzbench
