#pragma once
// What both floor programs do to the text, in whichever code unit they hold it (the UTF-8
// bytes as read, or UTF-16 as the library works): split it into records without allocating
// per line or field, every number converted into one array of values, and write the records
// back as lines. A record points into the text, so the text is kept until the output is
// written, as a model would keep it.

#include <charconv>
#include <cstdint>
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

// Appends the records of the lines of t[from, size) (CR LF, LF or CR after each).
template <class Char>
void SplitRecords(const Char* t, size_t from, size_t size, std::vector<FloorRecord>& records,
                  std::vector<double>& values) {
  const auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  size_t p = from;
  while (p < size) {
    size_t e = p;
    while (e < size && t[e] != Char('\r') && t[e] != Char('\n')) ++e;
    FloorRecord r{};
    r.valueFrom = static_cast<uint32_t>(values.size());
    size_t q = p;
    bool first = true;
    while (q < e) {
      while (q < e && blank(t[q])) ++q;
      if (q >= e) break;
      if (t[q] == Char('"')) {
        r.hasText = true;
        r.textFrom = static_cast<uint32_t>(q + 1);
        r.textLen = static_cast<uint32_t>(e - q - 1);
        break;
      }
      const size_t f = q;
      while (q < e && !blank(t[q])) ++q;
      double v;
      if (ParseNumber(t + f, q - f, v)) {
        values.push_back(v);
        ++r.values;
      } else if (first) {
        r.hasKey = true;
        r.keyFrom = static_cast<uint32_t>(f);
        r.keyLen = static_cast<uint32_t>(q - f);
      }
      first = false;
    }
    if (r.hasKey || r.values > 0 || r.hasText) records.push_back(r);
    p = e;
    if (p < size && t[p] == Char('\r')) ++p;
    if (p < size && t[p] == Char('\n')) ++p;
  }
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

// byte_floor's whole pass: the records of the lines of t[from, size) as SplitRecords finds
// them, each written at o as WriteRecords writes it as soon as its line is split, every
// number through from_chars and to_chars; returns the end.
inline char* RewriteLines(const char* t, size_t from, size_t size, char* o) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t p = from;
  while (p < size) {
    size_t e = p;
    while (e < size && t[e] != '\r' && t[e] != '\n') ++e;
    char* const start = o;
    bool sep = false, first = true, any = false;
    for (size_t q = p; q < e;) {
      while (q < e && blank(t[q])) ++q;
      if (q >= e) break;
      if (t[q] == '"') {
        *o++ = ' ';  // a text follows the other fields after a space, as WriteRecords puts it
        *o++ = '"';
        for (size_t k = q + 1; k < e; ++k) *o++ = t[k];
        any = true;
        break;
      }
      const size_t f = q;
      while (q < e && !blank(t[q])) ++q;
      double v;
      if (ParseNumber(t + f, q - f, v)) {
        if (sep) *o++ = ' ';
        o = std::to_chars(o, o + kNumberChars, v).ptr;
        sep = any = true;
      } else if (first) {
        for (size_t k = f; k < q; ++k) *o++ = t[k];
        sep = any = true;
      }
      first = false;
    }
    if (any) {
      *o++ = '\r';
      *o++ = '\n';
    } else {
      o = start;
    }
    p = e;
    if (p < size && t[p] == '\r') ++p;
    if (p < size && t[p] == '\n') ++p;
  }
  return o;
}

}  // namespace tzbench
