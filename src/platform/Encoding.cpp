#include "platform/Encoding.h"

#include <cstdint>

#include "platform/AsciiRuns.h"

#ifdef _WIN32
#include <windows.h>

#include <climits>
#endif

namespace platform {
namespace {

using ascii::AsciiPrefix;
using ascii::DecodeWithAsciiRuns;
using ascii::NarrowAscii;

constexpr char16_t kReplacement = u'\uFFFD';

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

#ifdef _WIN32
size_t g_ansiPieceLimit = 0;

// The system decodes the whole file in one call, as the run-time library does: a lead byte
// takes the byte after it, a line break included, so lines cannot be decoded one by one.
// Only a file of more than half a gigabyte goes in pieces (the API counts in int), each
// cut where a character ends. A byte that starts no pair always ends a character (alone
// or as a second byte); the lead-byte values after it pair up from there, so the cut
// moves back by one when their number is odd.
size_t AnsiPieceLength(const char* p, size_t n) {
  const size_t limit =
      g_ansiPieceLimit != 0 ? g_ansiPieceLimit : static_cast<size_t>(INT_MAX) / 4;
  if (n <= limit) return n;
  size_t run = 0;
  while (run < limit && IsDBCSLeadByte(static_cast<BYTE>(p[limit - 1 - run]))) ++run;
  return run % 2 == 0 ? limit : limit - 1;
}
#endif

}  // namespace

void DecodeUtf8(std::string_view bytes, std::u16string& out) {
  // A four-byte sequence gives two units, so no more units than bytes.
  DecodeWithAsciiRuns(bytes, out, [](const unsigned char* s, size_t n, size_t& i, char16_t*& d) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      *d++ = b;
      ++i;
      return;
    }
    // The length and the allowed range of the second byte exclude overlong forms,
    // encoded surrogates and values above U+10FFFF.
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0Fu;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07u;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      *d++ = kReplacement;
      ++i;
      return;
    }
    // A broken sequence gives one U+FFFD for its longest valid beginning.
    size_t k = 1;
    for (; k < len && i + k < n; ++k) {
      const unsigned char c = s[i + k];
      if (c < lo || c > hi) break;
      lo = 0x80;
      hi = 0xBF;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (k < len) {
      *d++ = kReplacement;
      i += k;
      return;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *d++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *d++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *d++ = static_cast<char16_t>(cp);
    }
  });
}

void DecodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t units = bytes.size() / 2;
  const bool odd = bytes.size() % 2 != 0;
  const size_t old = out.size();
  out.resize(old + units + (odd ? 1 : 0));
  char16_t* d = out.data() + old;
  // Lone surrogates stay as they are: text is a sequence of UTF-16 code units.
  if (bigEndian) {
    for (size_t i = 0; i < units; ++i)
      d[i] = static_cast<char16_t>((s[2 * i] << 8) | s[2 * i + 1]);
  } else {
    for (size_t i = 0; i < units; ++i)
      d[i] = static_cast<char16_t>(s[2 * i] | (s[2 * i + 1] << 8));
  }
  if (odd) d[units] = kReplacement;
}

bool IsAnsiLeadByte(unsigned char b) {
#ifdef _WIN32
  return IsDBCSLeadByte(b) != 0;
#else
  return IsCp932LeadByte(b);
#endif
}

void DecodeAnsi(std::string_view bytes, std::u16string& out) {
#ifdef _WIN32
  const size_t old = out.size();
  const char* p = bytes.data();
  size_t n = bytes.size();
  // One unit per byte at most, whatever the code page.
  out.resize(old + n);
  size_t w = old;
  while (n > 0) {
    const size_t piece = AnsiPieceLength(p, n);
    const int got = MultiByteToWideChar(CP_ACP, 0, p, static_cast<int>(piece),
                                        reinterpret_cast<wchar_t*>(out.data() + w),
                                        static_cast<int>(piece));
    if (got <= 0) {
      for (size_t i = 0; i < piece; ++i) out[w++] = kReplacement;
    } else {
      w += static_cast<size_t>(got);
    }
    p += piece;
    n -= piece;
  }
  out.resize(w);
#else
  DecodeCp932(bytes, out);
#endif
}

void EncodeUtf8(std::u16string_view text, std::string& out) {
  const char16_t* s = text.data();
  const size_t n = text.size();
  // Sized exactly first: lines are short and hot in the cache, while a worst-case
  // size would mean clearing three bytes per unit of every line.
  const size_t ascii = AsciiPrefix(s, n);
  if (ascii == n) {
    NarrowAscii(s, n, out);
    return;
  }
  size_t len = ascii;
  for (size_t i = ascii; i < n; ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      len += 1;
    } else if (c < 0x800) {
      len += 2;
    } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
      len += 4;
      ++i;
    } else {
      len += 3;
    }
  }
  const size_t old = out.size();
  out.resize(old + len);
  auto* const begin = reinterpret_cast<unsigned char*>(out.data() + old);
  unsigned char* d = begin;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = s[i];
    if (c < 0x80) {
      *d++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
      *d++ = static_cast<unsigned char>(0xC0 | (c >> 6));
      *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
      if (IsHighSurrogate(s[i]) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
        ++i;
        *d++ = static_cast<unsigned char>(0xF0 | (c >> 18));
        *d++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        continue;
      }
      if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
      *d++ = static_cast<unsigned char>(0xE0 | (c >> 12));
      *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
  }
}

void EncodeAnsi(std::u16string_view text, std::string& out) {
#ifdef _WIN32
  const char16_t* p = text.data();
  size_t n = text.size();
  while (n > 0) {
    size_t piece = n < static_cast<size_t>(INT_MAX) / 8 ? n : static_cast<size_t>(INT_MAX) / 8;
    if (piece < n && IsHighSurrogate(p[piece - 1])) --piece;  // keep a pair together
    const auto* w = reinterpret_cast<const wchar_t*>(p);
    const int need = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(piece), nullptr, 0,
                                         nullptr, nullptr);
    if (need > 0) {
      const size_t old = out.size();
      out.resize(old + static_cast<size_t>(need));
      const int got = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(piece), out.data() + old,
                                          need, nullptr, nullptr);
      out.resize(old + static_cast<size_t>(got > 0 ? got : 0));
    }
    p += piece;
    n -= piece;
  }
#else
  EncodeCp932(text, out);
#endif
}

#ifdef _WIN32
void SimulateAnsiPieceLimit(size_t bytes) { g_ansiPieceLimit = bytes < 2 ? 0 : bytes; }
#endif

}  // namespace platform
