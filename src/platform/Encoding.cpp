#include "platform/Encoding.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TZ_HAVE_SSE2 1
#endif

#ifdef _WIN32
#include <windows.h>

#include <climits>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace platform {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// True when none of the eight bytes at `p` has its high bit set.
inline bool EightAscii(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return (v & 0x8080808080808080ull) == 0;
}

// Widens the ASCII bytes at s[i...] into d until a byte with the high bit set or fewer
// than eight bytes remain. Exchange files are mostly ASCII numbers, so this is the hot path.
inline void WidenAscii(const unsigned char* s, size_t n, size_t& i, char16_t*& d) {
#ifdef TZ_HAVE_SSE2
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(v) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
    d += 16;
    i += 16;
  }
#endif
  while (i + 8 <= n && EightAscii(s + i)) {
    for (int k = 0; k < 8; ++k) d[k] = s[i + k];
    d += 8;
    i += 8;
  }
}

// The number of leading units below U+0080.
inline size_t AsciiPrefix(const char16_t* s, size_t n) {
  size_t i = 0;
#ifdef TZ_HAVE_SSE2
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF) break;
  }
#endif
  while (i < n && s[i] < 0x80) ++i;
  return i;
}

// Appends units that are all below U+0080 as single bytes.
inline void NarrowAscii(const char16_t* s, size_t n, std::string& out) {
  const size_t old = out.size();
  out.resize(old + n);
  char* d = out.data() + old;
  size_t i = 0;
#ifdef TZ_HAVE_SSE2
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(a, b));
  }
#endif
  for (; i < n; ++i) d[i] = static_cast<char>(s[i]);
}

#ifndef _WIN32
// Shift_JIS (code page 932) stands in for the ANSI code page of a Japanese Windows.
constexpr const char* kAnsiName = "CP932";
constexpr const char* kUtf16Name =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// One conversion descriptor per direction and thread, opened on first use and kept:
// opening one costs far more than converting a line, and CP932 carries no shift state.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

Converter& AnsiDecoder() {
  thread_local Converter c(kUtf16Name, kAnsiName);
  return c;
}
Converter& AnsiEncoder() {
  thread_local Converter c(kAnsiName, kUtf16Name);
  return c;
}

// Lead bytes of a double-byte character in code page 932.
inline bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Decodes one run of non-ASCII characters; every byte that does not convert becomes U+FFFD.
// Returns the new end of the output; the output has room for one unit per input byte.
char16_t* DecodeAnsiRun(const unsigned char* src, size_t n, char16_t* dst) {
  Converter& conv = AnsiDecoder();
  if (!conv.ok()) {
    for (size_t i = 0; i < n; ++i) *dst++ = kReplacement;
    return dst;
  }
  char* in = const_cast<char*>(reinterpret_cast<const char*>(src));
  size_t inLeft = n;
  char* outp = reinterpret_cast<char*>(dst);
  size_t outLeft = n * sizeof(char16_t);
  iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    if (iconv(conv.get(), &in, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == EILSEQ || errno == EINVAL) {
      // A byte that starts no character (or an incomplete one at the end): one U+FFFD, then on.
      const char16_t r = kReplacement;
      std::memcpy(outp, &r, sizeof r);
      outp += sizeof r;
      outLeft -= sizeof r;
      ++in;
      --inLeft;
      iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    } else {
      // E2BIG cannot happen (at most one unit per byte); on anything else the rest is lost.
      for (; inLeft > 0; --inLeft) {
        const char16_t r = kReplacement;
        std::memcpy(outp, &r, sizeof r);
        outp += sizeof r;
      }
      break;
    }
  }
  return reinterpret_cast<char16_t*>(outp);
}

// Encodes one run of non-ASCII units; a character the code page lacks becomes "?".
void EncodeAnsiRun(const char16_t* src, size_t n, std::string& out) {
  const size_t old = out.size();
  out.resize(old + n * 2);  // code page 932 needs at most two bytes for one UTF-16 unit
  char* const base = out.data() + old;
  Converter& conv = AnsiEncoder();
  if (!conv.ok()) {
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
      if (IsHighSurrogate(src[i]) && i + 1 < n && IsLowSurrogate(src[i + 1])) ++i;
      base[k++] = '?';
    }
    out.resize(old + k);
    return;
  }
  char* in = const_cast<char*>(reinterpret_cast<const char*>(src));
  size_t inLeft = n * sizeof(char16_t);
  char* outp = base;
  size_t outLeft = n * 2;
  iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    if (iconv(conv.get(), &in, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // One "?" for the whole character, both halves of a surrogate pair included.
    char16_t c;
    std::memcpy(&c, in, sizeof c);
    size_t skip = sizeof(char16_t);
    if (IsHighSurrogate(c) && inLeft >= 2 * sizeof(char16_t)) {
      char16_t d;
      std::memcpy(&d, in + sizeof c, sizeof d);
      if (IsLowSurrogate(d)) skip *= 2;
    }
    *outp++ = '?';
    --outLeft;
    in += skip;
    inLeft -= skip;
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(static_cast<size_t>(outp - out.data()));
}
#else
// The wide-character API counts in int; a larger piece is cut at a line feed, which
// is never the second byte of a double-byte character.
size_t AnsiPieceLength(const char* p, size_t n) {
  constexpr size_t kMax = static_cast<size_t>(INT_MAX) / 4;
  if (n <= kMax) return n;
  for (size_t i = kMax; i > 0; --i)
    if (p[i - 1] == '\n') return i;
  return kMax;
}
#endif

}  // namespace

void DecodeUtf8(std::string_view bytes, std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  const size_t old = out.size();
  // Every byte gives at most one unit (a four-byte sequence gives two).
  out.resize(old + n);
  char16_t* const begin = out.data() + old;
  char16_t* d = begin;
  size_t i = 0;
  while (i < n) {
    WidenAscii(s, n, i, d);
    if (i >= n) break;
    const unsigned char b = s[i];
    if (b < 0x80) {
      *d++ = b;
      ++i;
      continue;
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
      continue;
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
      continue;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *d++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *d++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *d++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(old + static_cast<size_t>(d - begin));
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

void DecodeAnsi(std::string_view bytes, std::u16string& out) {
  const size_t old = out.size();
#ifdef _WIN32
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
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  out.resize(old + n);
  char16_t* const begin = out.data() + old;
  char16_t* d = begin;
  size_t i = 0;
  while (i < n) {
    // ASCII is the same in code page 932; only the runs between go through iconv.
    WidenAscii(s, n, i, d);
    while (i < n && s[i] < 0x80) *d++ = s[i++];
    if (i >= n) break;
    size_t j = i;
    while (j < n && s[j] >= 0x80) j += (IsSjisLead(s[j]) && j + 1 < n) ? 2 : 1;
    d = DecodeAnsiRun(s + i, j - i, d);
    i = j;
  }
  out.resize(old + static_cast<size_t>(d - begin));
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
  const char16_t* s = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    size_t j = i + AsciiPrefix(s + i, n - i);
    if (j > i) {
      NarrowAscii(s + i, j - i, out);
      i = j;
    }
    while (j < n && s[j] >= 0x80) ++j;
    if (j > i) {
      EncodeAnsiRun(s + i, j - i, out);
      i = j;
    }
  }
#endif
}

}  // namespace platform
