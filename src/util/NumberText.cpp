// Number text: ToInt, ToFloat, IntStr, FloatStr and the appending forms.
#include <tz37/util/MyFunc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Widens ASCII text produced by the formatters below.
void AppendAscii(std::u16string& out, const char* first, const char* last) {
  const std::size_t old = out.size();
  out.resize(old + static_cast<std::size_t>(last - first));
  char16_t* dst = out.data() + old;
  for (const char* p = first; p != last; ++p) *dst++ = static_cast<char16_t>(static_cast<unsigned char>(*p));
}

// Longest FloatStr result: "-" + 15 digits + "." + "E-324" or "-0.000" + 15 digits.
constexpr std::size_t kFloatBufSize = 32;

template <class Char>
Char* CopyDigits(Char* p, const Char* digits, int n) {
  std::memcpy(p, digits, static_cast<std::size_t>(n) * sizeof(Char));
  return p + n;
}

// Writes the significant digits d1..dk (no trailing zero unless k is 1) of the value
// 0.d1d2...dk x 10^E in FloatStr's form into buf; returns the length. In char16_t the
// digits go into the text as they are.
template <class Char>
std::size_t LayOutDigits(bool negative, const Char* digits, int k, int E, Char* buf) {
  Char* p = buf;
  if (negative) *p++ = '-';
  if (E >= -3 && E <= 15) {
    if (E <= 0) {
      *p++ = '0';
      *p++ = '.';
      for (int i = 0; i < -E; ++i) *p++ = '0';
      p = CopyDigits(p, digits, k);
    } else {
      p = CopyDigits(p, digits, std::min(k, E));
      for (int i = k; i < E; ++i) *p++ = '0';
      if (k > E) {
        *p++ = '.';
        p = CopyDigits(p, digits + E, k - E);
      }
    }
  } else {
    *p++ = static_cast<Char>(digits[0]);
    if (k > 1) {
      *p++ = '.';
      p = CopyDigits(p, digits + 1, k - 1);
    }
    *p++ = 'E';
    char exponent[8];
    const char* end = std::to_chars(exponent, exponent + sizeof exponent, E - 1).ptr;
    for (const char* c = exponent; c != end; ++c) *p++ = static_cast<Char>(*c);
  }
  return static_cast<std::size_t>(p - buf);
}

// Writes FloatStr(v) into buf (at least kFloatBufSize chars) and returns its length.
std::size_t FormatFloatDigits(double v, char* buf) {
  if (std::isnan(v)) {
    std::memcpy(buf, "NAN", 3);
    return 3;
  }
  if (std::isinf(v)) {
    if (v < 0) {
      std::memcpy(buf, "-INF", 4);
      return 4;
    }
    std::memcpy(buf, "INF", 3);
    return 3;
  }
  if (v == 0) {
    buf[0] = '0';
    return 1;
  }
  const bool negative = std::signbit(v);
  const double a = std::fabs(v);

  // 17 correctly rounded digits decide the rounding to 15 digits unless digits 16 and 17
  // read exactly "50": the exact value may then lie on either side of the half-way point,
  // so the exact decimal expansion (at most 767 significant digits) is consulted instead.
  char sci[800];
  auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 16);
  // sci holds "d.dddddddddddddddde[+-]xx".
  char digits[17];
  digits[0] = sci[0];
  std::memcpy(digits + 1, sci + 2, 16);
  const char* ePos = sci + 18;
  int exp10 = 0;
  std::from_chars(ePos + (ePos[1] == '+' ? 2 : 1), res.ptr, exp10);
  bool roundUp;
  if (digits[15] == '5' && digits[16] == '0') {
    res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 780);
    // The exact expansion has the same leading 15 digits and exponent; its 16th digit decides.
    roundUp = sci[16] >= '5';
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 14);
  } else {
    roundUp = digits[15] >= '5';
  }

  int E = exp10 + 1;  // the value is 0.d1d2... x 10^E
  if (roundUp) {
    int i = 14;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';  // 0.999... rounded into the next power of ten
      ++E;
    }
  }
  int k = 15;
  while (k > 1 && digits[k - 1] == '0') --k;
  return LayOutDigits(negative, digits, k, E, buf);
}

constexpr uint64_t kPow10u[] = {1ull,
                                1'0ull,
                                1'00ull,
                                1'000ull,
                                1'0000ull,
                                1'00000ull,
                                1'000000ull,
                                1'0000000ull,
                                1'00000000ull,
                                1'000000000ull,
                                1'0000000000ull,
                                1'00000000000ull,
                                1'000000000000ull,
                                1'0000000000000ull,
                                1'00000000000000ull,
                                1'000000000000000ull,
                                1'0000000000000000ull,
                                1'00000000000000000ull,
                                1'000000000000000000ull};

// Values from 1e-4 to below 1e15, the drawing coordinates, are rounded with integers
// alone: with v = m / 2^shift and E its decade (10^(E-1) <= |v| < 10^E), the 15 digits
// are m x 10^(15-E) / 2^shift, and the remainder of that division decides the half-up
// rounding of the exact value. m x 10^18 stays below 2^113. Returns 0 for other values.
template <class Char>
std::size_t FormatMidRange(double v, Char* buf) {
  const double a = std::fabs(v);
  if (!(a >= 1e-4 && a < 1e15)) return 0;
  // A normal double: a = (2^52 + fraction bits) x 2^(exponent bits - 1075).
  const auto bits = std::bit_cast<uint64_t>(a);
  const uint64_t m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
  const int shift = 1075 - static_cast<int>(bits >> 52);  // 3 (a below 2^50) to 66 (a at least 2^-14)
  // The doubles nearest to 10^-3 .. 10^-1 lie above them, so comparing with them is exact.
  static constexpr double kDecade[] = {1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5, 1e6,
                                       1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // 1233 / 4096 lies just below log10(2): the binary exponent gives the decade or one below.
  const int e2 = static_cast<int>(bits >> 52) - 1023;
  int E = std::max(-3, (e2 * 1233) >> 12);
  while (a >= kDecade[E + 3]) ++E;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPow10u[15 - E];
  auto r = static_cast<uint64_t>(scaled >> shift);
  const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
  if (rest >= static_cast<unsigned __int128>(1) << (shift - 1)) ++r;
  Char digits[24];
  if (r == kPow10u[15]) {
    digits[0] = '1';  // 9.99...95 and above round into the next power of ten
    return LayOutDigits(std::signbit(v), digits, 1, E + 1, buf);
  }
  // r has exactly 15 digits: two at a time from the right, then the first.
  static constexpr auto kPairs = [] {
    std::array<Char, 200> t{};
    for (int i = 0; i < 100; ++i) {
      t[static_cast<size_t>(2 * i)] = static_cast<Char>('0' + i / 10);
      t[static_cast<size_t>(2 * i + 1)] = static_cast<Char>('0' + i % 10);
    }
    return t;
  }();
  for (int i = 13; i >= 1; i -= 2) {
    const uint64_t q = r / 100;
    std::memcpy(digits + i, kPairs.data() + 2 * (r - q * 100), 2 * sizeof(Char));
    r = q;
  }
  digits[0] = static_cast<Char>('0' + r);
  int k = 15;
  while (k > 1 && digits[k - 1] == '0') --k;
  return LayOutDigits(std::signbit(v), digits, k, E, buf);
}

}  // namespace

namespace tz37 {

int32_t ToInt(std::u16string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  if (i >= n) return 0;

  bool hex = false;
  if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') {
    hex = true;
    i += 1;
  } else if (s[i] == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return 0;  // a sign or prefix without digits

  if (hex) {
    uint64_t v = 0;
    for (; i < n; ++i) {
      const int d = HexDigit(s[i]);
      if (d < 0) return 0;
      v = v * 16 + static_cast<uint64_t>(d);
      if (v > 0xFFFFFFFFu) return 0;
    }
    // Hexadecimal spells the 32-bit pattern; "-" negates it with wrap-around.
    uint32_t u = static_cast<uint32_t>(v);
    if (negative) u = 0u - u;
    return static_cast<int32_t>(u);
  }

  const uint64_t limit = negative ? 2147483648u : 2147483647u;
  uint64_t v = 0;
  for (; i < n; ++i) {
    if (!IsDigit(s[i])) return 0;
    v = v * 10 + static_cast<uint64_t>(s[i] - u'0');
    if (v > limit) return 0;
  }
  return negative ? static_cast<int32_t>(0 - v) : static_cast<int32_t>(v);
}

std::u16string IntStr(int32_t v) {
  std::u16string out;
  AppendIntStr(out, v);
  return out;
}

void AppendIntStr(std::u16string& out, int32_t v) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  AppendAscii(out, buf, res.ptr);
}

double ToFloat(std::u16string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';

  // Most drawing numbers have few digits and no exponent. When the digits make an integer
  // of at most 2^53 and there are at most 22 decimals, both it and the power of ten are
  // exact doubles, so one division gives the correctly rounded value, as from_chars would.
  static constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  {
    // The plain form at full speed: digits with at most one full stop, nothing else; 19
    // digits cannot overflow.
    uint64_t digits = 0;
    std::size_t count = 0, point = n;
    std::size_t j = i;
    for (; j < n; ++j) {
      const unsigned d = static_cast<unsigned>(s[j]) - u'0';
      if (d <= 9) {
        digits = digits * 10 + d;
        ++count;
      } else if (s[j] == u'.' && point == n) {
        point = j;
      } else {
        break;
      }
    }
    const std::size_t decimals = point == n ? 0 : n - point - 1;
    if (j == n && count >= 1 && count <= 19 && digits <= (1ull << 53) &&
        decimals < std::size(kExactPow10)) {
      const double value = static_cast<double>(digits) / kExactPow10[decimals];
      return negative ? -value : value;
    }
  }

  // Mantissa: digits with at most one full stop among or around them.
  const std::size_t mantStart = i;
  std::size_t digitCount = 0;
  std::size_t intDigits = 0;            // digits before the full stop
  std::size_t firstNonZero = SIZE_MAX;  // index of the first non-zero digit among all digits
  uint64_t digits = 0;                  // the digits as one integer, while below 2^60
  bool point = false;
  for (; i < n; ++i) {
    if (IsDigit(s[i])) {
      if (firstNonZero == SIZE_MAX && s[i] != u'0') firstNonZero = digitCount;
      ++digitCount;
      if (!point) ++intDigits;
      if (digits < (1ull << 60) / 10) digits = digits * 10 + static_cast<uint64_t>(s[i] - u'0');
      else digits = UINT64_MAX;
    } else if (s[i] == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  const std::size_t mantEnd = i;
  if (digitCount == 0) return 0;

  // Exponent, saturated: anything beyond a few thousand is out of the double range anyway.
  long exponent = 0;
  std::size_t expStart = n;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    expStart = i;
    bool expNegative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) expNegative = s[i++] == u'-';
    if (i >= n) return 0;
    for (; i < n; ++i) {
      if (!IsDigit(s[i])) return 0;
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - u'0');
    }
    if (expNegative) exponent = -exponent;
  }
  if (i != n) return 0;
  if (firstNonZero == SIZE_MAX) return negative ? -0.0 : 0.0;

  const std::size_t decimals = digitCount - intDigits;
  if (expStart == n && digits <= (1ull << 53) && decimals < std::size(kExactPow10)) {
    const double value = static_cast<double>(digits) / kExactPow10[decimals];
    return negative ? -value : value;
  }

  // A narrow copy in the form from_chars reads: no "+", a digit before and after any point.
  std::array<char, 128> stackBuf;
  std::string heapBuf;
  const std::size_t need = (n - mantStart) + 4;
  char* buf = stackBuf.data();
  if (need > stackBuf.size()) {
    heapBuf.resize(need);
    buf = heapBuf.data();
  }
  char* p = buf;
  if (negative) *p++ = '-';
  if (s[mantStart] == u'.') *p++ = '0';
  for (std::size_t j = mantStart; j < mantEnd; ++j) {
    if (s[j] == u'.' && j + 1 == mantEnd) break;
    *p++ = static_cast<char>(s[j]);
  }
  if (expStart != n) {
    *p++ = 'e';
    for (std::size_t j = expStart; j < n; ++j) *p++ = static_cast<char>(s[j]);
  }

  double value = 0;
  const auto res = std::from_chars(buf, p, value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // The value is 0.d... x 10^magnitude. Below 1 it underflowed and rounds to zero.
    // Beyond the double range the text is treated as no usable number and gives 0,
    // like bad text, rather than an infinity that would poison later arithmetic.
    const long magnitude = static_cast<long>(intDigits) - static_cast<long>(firstNonZero) + exponent;
    if (magnitude <= 0) return negative ? -0.0 : 0.0;
    return 0;
  }
  if (res.ec != std::errc{} || res.ptr != p) return 0;
  return value;
}

std::u16string FloatStr(double v) {
  std::u16string out;
  AppendFloatStr(out, v);
  return out;
}

void AppendFloatStr(std::u16string& out, double v) {
  // The drawing coordinates go straight into UTF-16; the rest is rare.
  char16_t wide[kFloatBufSize];
  if (const std::size_t len = FormatMidRange(v, wide)) {
    out.append(wide, len);
    return;
  }
  char buf[kFloatBufSize];
  const std::size_t len = FormatFloatDigits(v, buf);
  AppendAscii(out, buf, buf + len);
}

}  // namespace tz37
