#pragma once
// Runs of ASCII, the hot path of every conversion: exchange files are mostly ASCII numbers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TZ_HAVE_SSE2 1
#endif

namespace platform::ascii {

// True when none of the eight bytes at `p` has its high bit set.
inline bool EightAscii(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return (v & 0x8080808080808080ull) == 0;
}

// Widens the ASCII bytes at s[i...] into d until a byte with the high bit set or fewer
// than eight bytes remain.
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

// Decodes `bytes` onto the end of `out`, at most one unit a byte: runs of ASCII here, each
// other character by `one(s, n, i, d)`, which reads at s[i], writes at d and moves both
// past what it took.
template <class One>
void DecodeWithAsciiRuns(std::string_view bytes, std::u16string& out, One one) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  const size_t old = out.size();
  out.resize(old + n);
  char16_t* const begin = out.data() + old;
  char16_t* d = begin;
  size_t i = 0;
  while (i < n) {
    WidenAscii(s, n, i, d);
    if (i < n) one(s, n, i, d);
  }
  out.resize(old + static_cast<size_t>(d - begin));
}

}  // namespace platform::ascii
