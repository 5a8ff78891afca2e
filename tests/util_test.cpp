// Text, number, file and key helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <system_error>

#include "TestUtil.h"
#include "platform/KeyState.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace {

// Turns each byte into one UTF-16 unit. The step through unsigned char matters where char is
// signed: byte 0xE9 would otherwise sign-extend to 0xFFE9 instead of becoming 0x00E9.
std::u16string Widen(std::string_view s) {
  std::u16string out;
  for (char c : s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

// Printable form of UTF-16 text for failure messages: ASCII as is, the rest as \uXXXX.
std::string Show(std::u16string_view s) {
  std::string out = "\"";
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      const char* hex = "0123456789ABCDEF";
      buf[0] = '\\';
      buf[1] = 'u';
      // Takes the four hex digits from the top down with shifts of 12, 8, 4 and 0, so 0x3042
      // yields 3, 0, 4, 2. The buffer has no terminator, which is why the append below passes a
      // length of 6.
      for (int i = 0; i < 4; ++i) buf[2 + i] = hex[(c >> (12 - 4 * i)) & 0xF];
      out.append(buf, 6);
    }
  }
  return out + "\"";
}

// Plain to_chars gives the shortest text that reads back as the same double, so two neighbouring
// doubles look different in a failure message. It also ignores the locale, which matters while the
// locale test is part of this program.
std::string ShowDouble(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Stricter than == in one way and looser in another: NaN matches NaN, while 0.0 and -0.0 differ
// because their sign bits do.
bool SameDouble(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// ---------------------------------------------------------------- ToInt / IntStr

TEST(ToInt, Table) {
  struct Row {
    std::u16string_view in;
    int32_t expected;
  };
  // Hex text is read as a 32-bit pattern and then negated with wrap-around: $FFFFFFFF is -1, so
  // -$FFFFFFFF is 1, and -$80000000 stays INT32_MIN. Decimal text is held to the signed range
  // instead, so 2147483648 fails although -2147483648 is accepted. Leading spaces are skipped, but
  // a tab or a trailing space spoils the text. Bad text yields 0, which a caller cannot tell from
  // a real zero.
  const Row rows[] = {
      {u"", 0},
      {u"  42", 42},
      {u"42 ", 0},
      {u"\t42", 0},
      {u"+7", 7},
      {u"-0", 0},
      {u"007", 7},
      {u"$1F", 31},
      {u"0x1f", 31},
      {u"0X1F", 31},
      {u"x10", 16},
      {u"X10", 16},
      {u"-$10", -16},
      {u"+$10", 16},
      {u"-0x10", -16},
      {u"$FFFFFFFF", -1},
      {u"$0000000000FFFFFFFF", -1},  // leading zeros do not count against the limit
      {u"$80000000", INT32_MIN},
      {u"-$80000000", INT32_MIN},
      {u"-$FFFFFFFF", 1},
      {u"$100000000", 0},
      {u"$FFFFFFFFFFFFFFFFFFFF", 0},
      {u"2147483647", 2147483647},
      {u"2147483648", 0},
      {u"-2147483648", INT32_MIN},
      {u"-2147483649", 0},
      {u"99999999999999999999999", 0},
      {u"00000000000000000000012", 12},
      {u"1.5", 0},
      {u"1e3", 0},
      {u"-", 0},
      {u"+", 0},
      {u"$", 0},
      {u"0x", 0},
      {u"x", 0},
      {u"+-1", 0},
      {u"--1", 0},
      {u"- 1", 0},
      {u"1 2", 0},
      {u"$1G", 0},
      {u"0x$1", 0},
      {u"$-1", 0},
      {u"12a", 0},
      {u"\uFF11", 0},  // full-width digit one
      {u"   ", 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ToInt(r.in), r.expected) << "input " << Show(r.in);
}

TEST(IntStr, TableAndAppend) {
  struct Row {
    int32_t in;
    std::u16string_view expected;
  };
  const Row rows[] = {
      {0, u"0"},
      {7, u"7"},
      {-1, u"-1"},
      {1500, u"1500"},
      {2147483647, u"2147483647"},
      {INT32_MIN, u"-2147483648"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(IntStr(r.in), r.expected) << "input " << r.in;
    // Starting from a non-empty string proves that AppendIntStr adds to the end and does not
    // replace what is there.
    std::u16string out = u"lc";
    AppendIntStr(out, r.in);
    EXPECT_EQ(out, u"lc" + std::u16string(r.expected)) << "input " << r.in;
    // The way back through ToInt must hold for INT32_MIN too, whose magnitude does not fit in an
    // int32_t.
    EXPECT_EQ(ToInt(IntStr(r.in)), r.in);
  }
}

// ---------------------------------------------------------------- ToFloat

TEST(ToFloat, Table) {
  struct Row {
    std::u16string_view in;
    double expected;
  };
  // Digits may be missing on one side of the point but not on both: ".5" and "5." are numbers, "."
  // is not. Once an exponent letter appears, at least one digit must follow it. Unlike ToInt, hex
  // forms are refused here. The huge exponents check that counting exponent digits does not
  // overflow, and the one padded with zeros must still come out as 5.
  const Row rows[] = {
      {u"", 0},
      {u" -2.5e3", -2500},
      {u"   7", 7},
      {u"+7", 7},
      {u".5", 0.5},
      {u"-.5", -0.5},
      {u"+.5e-1", 0.05},
      {u"5.", 5},
      {u"5.e2", 500},
      {u"5.25", 5.25},
      {u"0.1", 0.1},
      {u"1E2", 100},
      {u"1e+2", 100},
      {u"1e-2", 0.01},
      {u"000123.4500", 123.45},
      {u"1e0000000000000000000000000000005", 1e5},
      {u"9007199254740993", 9007199254740992.0},  // a binary tie rounds to even
      {u"1.7976931348623157e308", 1.7976931348623157e308},
      {u"4.9406564584124654e-324", 4.9406564584124654e-324},
      {u"2.4703282292062328e-324", 4.9406564584124654e-324},  // just above half the smallest
      {u"2.2250738585072011e-308", 2.2250738585072011e-308},
      // Underflow rounds to zero; it is not bad text.
      {u"1e-400", 0},
      {u"2e-324", 0},
      // Beyond the double range: treated as no usable number.
      {u"1e400", 0},
      {u"-1e400", 0},
      {u"1.7976931348623159e308", 0},
      {u"1e99999999999999999999", 0},
      {u"0e99999999999999999999", 0},
      // Bad text.
      {u"1e", 0},
      {u"1e+", 0},
      {u"1e-", 0},
      {u"e5", 0},
      {u".e5", 0},
      {u".", 0},
      {u"-", 0},
      {u"+", 0},
      {u"1,5", 0},
      {u"1.5 ", 0},
      {u"\t1.5", 0},
      {u"1.2.3", 0},
      {u"1e5.5", 0},
      {u"1e5e5", 0},
      {u"0x10", 0},
      {u"$10", 0},
      {u"INF", 0},
      {u"inf", 0},
      {u"NAN", 0},
      {u"--1", 0},
      {u"+-1", 0},
      {u"- 1", 0},
      {u"1d5", 0},
      {u"\uFF11", 0},
  };
  for (const Row& r : rows) {
    const double actual = ToFloat(r.in);
    // The comparison is exact, without a tolerance, since a result one step away from the nearest
    // double is already an error. Because == treats both zeros as equal, the sign of a zero result
    // is not checked here.
    EXPECT_EQ(actual, r.expected) << "input " << Show(r.in) << " expected " << ShowDouble(r.expected)
                                  << " actual " << ShowDouble(actual);
  }
}

TEST(ToFloat, LongMantissaIsRoundedCorrectly) {
  // Longer than any stack buffer: 1 followed by 300 zeros, scaled back down.
  std::u16string s = u"1" + std::u16string(300, u'0') + u"e-300";
  EXPECT_EQ(ToFloat(s), 1.0);
  // Half-way between 0.1 and the next double: exactly, the tie goes to 0.1 (even); a 1 far
  // beyond the 17th digit tips it over.
  const std::u16string mid = u"0.100000000000000012490009027033011079765856266021728515625";
  EXPECT_EQ(ToFloat(mid), 0.1);
  // The deciding 1 is the 403rd decimal: 57 digits of the tie, 345 zeros, then the 1. A parser
  // that cut the text at some fixed length would see a plain tie and return 0.1.
  EXPECT_EQ(ToFloat(mid + std::u16string(345, u'0') + u"1"), std::nextafter(0.1, 1.0));
  // The same tie with a sign in front and an exponent behind, so the exponent must still be found
  // after a very long mantissa.
  EXPECT_EQ(ToFloat(u"-" + mid + std::u16string(345, u'0') + u"1e0"), -std::nextafter(0.1, 1.0));
}

// Every double written by to_chars, in any of its forms, reads back as the same value.
TEST(ToFloat, RoundTripsRandomDoubles) {
  // The fixed seed makes each run test the same values, so a failure can be reproduced.
  std::mt19937_64 rng(20240611);
  const std::chars_format formats[] = {std::chars_format::general, std::chars_format::scientific};
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    // Random bit patterns, rather than random values in a range, spread the exponents evenly over
    // the whole double range, down to subnormals. The patterns with all exponent bits set are
    // infinities or NaN and are skipped below.
    uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    for (auto fmt : formats) {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, v, fmt);
      ASSERT_EQ(r.ec, std::errc{});
      std::string text(buf, r.ptr);
      // Every third value gets two leading spaces, which ToFloat has to skip.
      if (i % 3 == 0) text = "  " + text;
      const double back = ToFloat(Widen(text));
      // The sign of zero is allowed to get lost; for other values SameDouble demands the identical
      // double.
      ASSERT_TRUE(SameDouble(back, v) || (v == 0 && back == 0)) << "text " << text << " gave " << ShowDouble(back);
      ++checked;
    }
    // Fixed notation with 17 significant digits for ordinary magnitudes.
    if (std::fabs(v) > 1e-5 && std::fabs(v) < 1e17) {
      // With 25 decimals, a value just above 1e-5 still shows at least 21 significant digits, more
      // than the 17 that identify a double. Below 1e17 there are at most 17 digits before the
      // point, so the text fits easily in the buffer.
      char buf[400];
      auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 25);
      ASSERT_EQ(r.ec, std::errc{});
      const std::string text(buf, r.ptr);
      ASSERT_EQ(ToFloat(Widen(text)), v) << "text " << text;
    }
  }
  // Guards against a loop that passes because it skipped nearly everything. Each finite value
  // counts twice, once per format.
  EXPECT_GT(checked, 100000);
}

// Random texts in the accepted syntax (no "+", which from_chars refuses) give what the
// correctly rounding from_chars gives, and 0 where that reports a range error.
TEST(ToFloat, AgreesWithCorrectRoundingOnRandomTexts) {
  std::mt19937 rng(77);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    if (pick(0, 1)) text += '-';
    // At least one digit is needed, otherwise the text could be a lone point or sign, which
    // from_chars refuses.
    const int digits = pick(1, 30);
    const int pointAt = pick(-1, digits);  // -1: no point
    // Runs one step past the last digit so that the point can also come at the end. With digits =
    // 2, pointAt = 0 gives ".12" and pointAt = 2 gives "12.".
    for (int d = 0; d <= digits; ++d) {
      if (d == pointAt) text += '.';
      if (d < digits) text += static_cast<char>('0' + pick(0, 9));
    }
    // Two texts in three get an exponent. Values up to 360 in both directions reach past overflow
    // near 1e308 and underflow near 1e-324.
    if (pick(0, 2)) {
      text += pick(0, 1) ? 'e' : 'E';
      if (pick(0, 1)) text += '-';
      text += std::to_string(pick(0, 360));
    }
    double expected = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
    // Makes sure from_chars read the whole text; a partial read would give a wrong reference
    // value. On a range error it still moves ptr past the number, so this holds for those texts as
    // well.
    ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
    if (r.ec == std::errc::result_out_of_range) expected = 0;
    const double actual = ToFloat(Widen(text));
    ASSERT_EQ(actual, expected) << "text " << text << " actual " << ShowDouble(actual);
  }
}

// ---------------------------------------------------------------- FloatStr

struct FloatRow {
  double in;
  std::u16string_view expected;
};

// Takes a pointer range so that tables of different lengths can share it. Each row goes through
// both FloatStr and AppendFloatStr, which must agree, and the append starts from existing text to
// show that it is kept.
void CheckFloatRows(const FloatRow* first, const FloatRow* last) {
  for (const FloatRow* r = first; r != last; ++r) {
    const std::u16string actual = FloatStr(r->in);
    EXPECT_EQ(actual, r->expected) << "input " << ShowDouble(r->in) << " expected " << Show(r->expected)
                                   << " actual " << Show(actual);
    std::u16string out = u"x ";
    AppendFloatStr(out, r->in);
    EXPECT_EQ(out, u"x " + std::u16string(r->expected)) << "AppendFloatStr, input " << ShowDouble(r->in);
  }
}

TEST(FloatStr, SpecialValuesAndForms) {
  const double inf = std::numeric_limits<double>::infinity();
  // The sums show what 15 digits are for: 0.1 + 0.2 is stored as 0.30000000000000004, and the
  // stray digit disappears in rounding. Trailing zeros are dropped after that. Neither zero nor
  // NaN shows a sign, whereas infinity does.
  const FloatRow rows[] = {
      {0.0, u"0"},
      {-0.0, u"0"},
      {inf, u"INF"},
      {-inf, u"-INF"},
      {std::numeric_limits<double>::quiet_NaN(), u"NAN"},
      {-std::numeric_limits<double>::quiet_NaN(), u"NAN"},
      {1, u"1"},
      {100, u"100"},
      {1500, u"1500"},
      {-1500, u"-1500"},
      {2.5, u"2.5"},
      {-0.5, u"-0.5"},
      {0.1, u"0.1"},
      {0.1 + 0.2, u"0.3"},
      {0.1 + 0.7, u"0.8"},
      {1.0 / 3, u"0.333333333333333"},
      {2.0 / 3, u"0.666666666666667"},
      {-2.0 / 3, u"-0.666666666666667"},
      {0.001234, u"0.001234"},
      {12000000000.0, u"12000000000"},
      {123.456, u"123.456"},
      {12345.6789012345, u"12345.6789012345"},
      {-1e-10, u"-1E-10"},
      {1e100, u"1E100"},
      {1.5e-300, u"1.5E-300"},
      {-1.5e20, u"-1.5E20"},
      {1234567890123456789.0, u"1.23456789012346E18"},
  };
  CheckFloatRows(std::begin(rows), std::end(rows));
}

// Fixed form for -3 <= E <= 15 (value = 0.d1d2... x 10^E), scientific outside.
TEST(FloatStr, FormSwitchesAtTheExponentBounds) {
  // The printed exponent is one less than E, because scientific form puts the first digit before
  // the point: 1e15 is 0.1 x 10^16, so E is 16 and the text is 1E15. In the same way 0.00009 is
  // 0.9 x 10^-4, which falls just outside the fixed range and prints as 9E-5.
  const FloatRow rows[] = {
      {0.001, u"0.001"},      // E = -2
      {0.0001, u"0.0001"},    // E = -3
      {0.00012, u"0.00012"},  // E = -3
      {-0.0001, u"-0.0001"},
      {0.000123456789012345, u"0.000123456789012345"},
      {0.00009, u"9E-5"},     // E = -4
      {-0.00009, u"-9E-5"},
      {0.000012, u"1.2E-5"},
      {0.00001, u"1E-5"},
      {8.5e-5, u"8.5E-5"},
      {1e14, u"100000000000000"},
      {999999999999999.0, u"999999999999999"},  // E = 15
      {123456789012345.0, u"123456789012345"},
      {-123456789012345.0, u"-123456789012345"},
      {1e15, u"1E15"},  // E = 16
      {1.5e15, u"1.5E15"},
      {1234567890123456.0, u"1.23456789012346E15"},
      {1e16, u"1E16"},
  };
  CheckFloatRows(std::begin(rows), std::end(rows));
}

// The exact binary value is rounded to 15 digits, a 16th digit of 5 or more rounding up:
// exact decimal ties go away from zero (ties-to-even formatting would go the other way).
TEST(FloatStr, RoundsTheExactValueHalfUp) {
  // For 123456789012344.5 the 16th digit is a 5 with nothing after it, so the result ends in 345.
  // Where the nearest double lies slightly below the decimal written in the source, as with
  // 2.000000000000005, the digits after the 15th start with a 4 and the result goes down.
  const FloatRow rows[] = {
      {123456789012344.5, u"123456789012345"},  // exact tie, even neighbour is ...344
      {-123456789012344.5, u"-123456789012345"},
      {123456789012345.6, u"123456789012346"},
      {1000000000000005.0, u"1.00000000000001E15"},  // exact tie
      {1234567890123445.0, u"1.23456789012345E15"},  // exact tie, even neighbour is ...344
      {2.384185791015625e-07, u"2.38418579101563E-7"},  // 2^-22, exact tie
      {-2.384185791015625e-07, u"-2.38418579101563E-7"},
      // Correctly rounded to 17 digits this reads 5.6273235474673250E-3, a seeming tie;
      // the exact value 5.627323547467324993...E-3 lies below it.
      {0.005627323547467325, u"0.00562732354746732"},
      // Near ties on either side: exact values ...0505 up, ...0488 down.
      {0.1000000000000005, u"0.100000000000001"},
      {1.000000000000005, u"1.00000000000001"},
      {2.000000000000005, u"2"},
      {0.3000000000000005, u"0.3"},
      {1.234567890123455, u"1.23456789012345"},  // exact value ...549
  };
  CheckFloatRows(std::begin(rows), std::end(rows));
}

TEST(FloatStr, CarriesIntoTheNextPowerOfTen) {
  // Rounding can turn a run of nines into a new leading 1, and fixed or scientific form must be
  // chosen after that. 999999999999999.9 starts with E = 15, which would be fixed, but rounds to
  // 10^15 with E = 16 and is therefore written 1E15.
  const FloatRow rows[] = {
      {9.999999999999999e2, u"1000"},
      {-9.999999999999999e2, u"-1000"},
      {9.999999999999995, u"9.99999999999999"},  // exact value ...99467: no carry
      {999999999999999.9, u"1E15"},              // carry moves E from 15 to 16
      {999999999999999.5, u"1E15"},              // exact tie
      {0.00009999999999999995, u"0.0001"},       // carry moves E from -4 to -3
      {0.0009999999999999998, u"0.001"},
      {1e23, u"1E23"},  // stored as 9.9999999999999991611392E22
  };
  CheckFloatRows(std::begin(rows), std::end(rows));
}

TEST(FloatStr, ExtremeMagnitudes) {
  // Subnormals hold fewer significant bits, yet they get the same 15-digit treatment: 1e-310 is
  // printed as the value actually stored, not as it was typed. The smallest normal and the largest
  // subnormal differ only beyond the 15th digit and so share one text.
  const FloatRow rows[] = {
      {1.7976931348623157e308, u"1.79769313486232E308"},
      {-1.7976931348623157e308, u"-1.79769313486232E308"},
      {2.2250738585072014e-308, u"2.2250738585072E-308"},  // smallest normal
      {2.225073858507201e-308, u"2.2250738585072E-308"},   // largest subnormal
      {1e-310, u"9.99999999999997E-311"},
      {4e-320, u"3.99995546873073E-320"},
      {4.9406564584124654e-324, u"4.94065645841247E-324"},  // smallest subnormal
      {-4.9406564584124654e-324, u"-4.94065645841247E-324"},
  };
  CheckFloatRows(std::begin(rows), std::end(rows));
}

// Digits of a FloatStr result without sign, point, exponent and outer zeros.
std::string SignificantDigits(const std::u16string& s) {
  std::string d;
  for (char16_t c : s) {
    // The exponent must be left out, or 1.5E20 would give 1520 instead of 15.
    if (c == u'E') break;
    if (c >= u'0' && c <= u'9') d.push_back(static_cast<char>(c));
  }
  const auto first = d.find_first_not_of('0');
  // Zeros that only set the position go too: 0.0012 and 1200 both give 12, so callers must check
  // the magnitude separately. For a text of zeros first is npos, which erases everything, and in
  // the next line npos + 1 wraps to 0, so the result is empty.
  d.erase(0, first);
  d.erase(d.find_last_not_of('0') + 1);
  return d;
}

// Doubles next to decimal ties H.5 x 10^p: whether the 15-digit result rounds up is
// decided exactly with 128-bit integers, independent of any decimal formatting.
TEST(FloatStr, NearTiesFollowTheExactBinaryValue) {
  std::mt19937_64 rng(4242);
  std::uniform_int_distribution<uint64_t> head(100000000000000ull, 999999999999999ull);
  int ups = 0, downs = 0;
  for (int i = 0; i < 20000; ++i) {
    const uint64_t h = head(rng);
    // Appending a 5 to the 15-digit head puts the tie value exactly halfway between two 15-digit
    // results, h and h + 1.
    const uint64_t n16 = h * 10 + 5;
    const int p = -static_cast<int>(rng() % 20) - 1;  // tie value T = n16 x 10^p, 1e-5 <= T < 1e15
    const std::string tieText = std::to_string(n16) + "e" + std::to_string(p);
    double nearest = 0;
    std::from_chars(tieText.data(), tieText.data() + tieText.size(), nearest);
    // The tie itself can rarely be stored as a double, so the nearest one and its two neighbours
    // are tried, which covers values on both sides of it.
    const double candidates[] = {nearest, std::nextafter(nearest, 0.0), std::nextafter(nearest, 1e300)};
    for (double y : candidates) {
      int e = 0;
      const double frac = std::frexp(y, &e);
      // frexp returns a fraction from 0.5 up to 1, and a double has 53 significant bits, so
      // scaling by 2^53 gives a whole number and the cast loses nothing.
      const auto m = static_cast<unsigned __int128>(std::ldexp(frac, 53));
      const int q = e - 53;  // y = m x 2^q
      // The shift by -q below needs a positive count. Values here are about 10^15 at most, well
      // under 2^53, so q is negative.
      ASSERT_LT(q, 0);
      // Multiplying both sides of y >= T by 10^-p and 2^-q leaves only integers to compare. With p
      // no lower than -20, lhs stays below 2^53 x 10^20, which is under 2^120 and fits in 128
      // bits.
      unsigned __int128 lhs = m;  // m x 10^-p  compared with  n16 x 2^-q
      for (int k = 0; k < -p; ++k) lhs *= 10;
      const unsigned __int128 rhs = static_cast<unsigned __int128>(n16) << -q;
      // Equality counts as up, because an exact tie rounds away from zero.
      const bool up = lhs >= rhs;
      (up ? ups : downs)++;
      std::string expected = std::to_string(up ? h + 1 : h);
      expected.erase(expected.find_last_not_of('0') + 1);
      const std::u16string actual = FloatStr(y);
      ASSERT_EQ(SignificantDigits(actual), expected)
          << "value " << ShowDouble(y) << " near tie " << tieText << " gave " << Show(actual);
      // The digits also stand at the right decimal position.
      const std::string rounded = std::to_string(up ? h + 1 : h) + "e" + std::to_string(p + 1);
      double expectedValue = 0;
      std::from_chars(rounded.data(), rounded.data() + rounded.size(), expectedValue);
      // SignificantDigits discards the position, so the value is compared as well. The exponent is
      // p + 1 because dropping the 16th digit divided the number by ten: h = 123456789012344 with
      // p = -1 stands for 123456789012344.5 and rounds to h + 1 with exponent 0.
      ASSERT_EQ(ToFloat(actual), expectedValue) << "value " << ShowDouble(y) << " gave " << Show(actual);
    }
  }
  // Both directions must really have occurred, or half of the rule would go untested.
  EXPECT_GT(ups, 1000);
  EXPECT_GT(downs, 1000);
}

// Every decimal of at most 15 significant digits survives text -> double -> text.
TEST(FloatStr, FifteenDigitDecimalsRoundTrip) {
  std::mt19937_64 rng(99);
  for (int i = 0; i < 50000; ++i) {
    const uint64_t mant = rng() % 1000000000000000ull;
    if (mant == 0) continue;
    // The exponent runs from -300 to 289. With a mantissa below 10^15, values stay between 1e-300
    // and 1e304, inside the normal range.
    const int exp = static_cast<int>(rng() % 590) - 300;  // normal range: no overflow, full precision
    const std::string text = std::to_string(mant) + "e" + std::to_string(exp);
    const double v = ToFloat(Widen(text));
    std::string expected = std::to_string(mant);
    // FloatStr drops trailing zeros, so a mantissa of 1200 has to be compared as 12.
    expected.erase(expected.find_last_not_of('0') + 1);
    const std::u16string actual = FloatStr(v);
    ASSERT_EQ(SignificantDigits(actual), expected) << "text " << text << " gave " << Show(actual);
    ASSERT_EQ(ToFloat(actual), v) << "text " << text << " gave " << Show(actual);
  }
}

// The rule written out plainly from the exact decimal expansion, to check the shortcut
// that FloatStr takes for values with few decimals.
std::string ExactRuleFloatStr(double v) {
  char sci[800];
  // No double has more than 767 significant digits, so 780 decimals print it in full and to_chars
  // has nothing to round. The layout is fixed: sci[0] is the first digit, sci[1] the point, sci[2]
  // to sci[15] the next fourteen digits and sci[16] the sixteenth. The argument must be finite.
  const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, 780);
  std::string digits(1, sci[0]);
  digits.append(sci + 2, 14);
  int e = 0;
  const char* ep = std::find(sci, r.ptr, 'e') + 1;
  // from_chars does not accept a plus sign, and to_chars writes one for exponents of zero and
  // above, so it is stepped over.
  std::from_chars(ep + (*ep == '+' ? 1 : 0), r.ptr, e);
  // Moves from d.ddd x 10^e to the 0.ddd x 10^exp form in which the bounds -3 and 15 are
  // expressed.
  int exp = e + 1;
  // Looking at one digit is enough: the expansion is exact, so a 5 already means half or more,
  // whatever follows it.
  if (sci[16] >= '5') {
    int i = 14;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<size_t>(i)];
    } else {
      // All fifteen digits were nines and are now zeros: 99...9 becomes 1 followed by fourteen
      // zeros, one power of ten higher.
      digits = "1" + digits.substr(0, 14);
      ++exp;
    }
  }
  digits.erase(std::max<size_t>(1, digits.find_last_not_of('0') + 1));
  const int k = static_cast<int>(digits.size());
  std::string out = v < 0 ? "-" : "";
  // Tested after the carry, since that may have moved exp across a bound. With digits 12 and exp
  // -3 the next line gives 0.00012.
  if (exp >= -3 && exp <= 15) {
    if (exp <= 0) return out + "0." + std::string(static_cast<size_t>(-exp), '0') + digits;
    // The point falls after exp digits. Digits 15 with exp 4 are padded to 1500; digits 125 with
    // exp 2 split into 12.5.
    out += digits.substr(0, static_cast<size_t>(std::min(exp, k)));
    if (k < exp) out += std::string(static_cast<size_t>(exp - k), '0');
    if (k > exp) out += "." + digits.substr(static_cast<size_t>(exp));
    return out;
  }
  out += digits.substr(0, 1);
  if (k > 1) out += "." + digits.substr(1);
  return out + "E" + std::to_string(exp - 1);
}

TEST(FloatStr, DrawingValuesFollowTheExactRule) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    const int decimals = static_cast<int>(rng() % 12);
    const double scale = std::pow(10.0, decimals);
    // The cast to a signed type comes before the subtraction, so the range is about -10^12 to
    // 10^12 rather than wrapping to a huge unsigned number.
    const double whole = static_cast<double>(static_cast<int64_t>(rng() % 2000000000000ull) - 1000000000000ll);
    // The powers of ten need not be exact, because both routes format whatever double comes out.
    // Dividing by up to 10^26 in total brings in small values that need scientific form as well as
    // ordinary ones.
    double v = whole / std::pow(10.0, static_cast<double>(rng() % 16)) / scale;
    if (i % 3 == 0) v = std::nextafter(v, 0.0);  // just off a short decimal
    if (v == 0) continue;
    ASSERT_EQ(Show(FloatStr(v)), "\"" + ExactRuleFloatStr(v) + "\"") << ShowDouble(v);
  }
}

// A user locale with a decimal comma changes neither direction.
TEST(FloatStr, IgnoresACommaLocale) {
  // Locale names differ between systems, so several spellings are tried until one is installed and
  // really uses a comma.
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "de-DE", "German_Germany.1252", "German"};
  // A null name only queries the current setting. The result is copied because later setlocale
  // calls may overwrite the returned buffer.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  for (const char* n : names) {
    if (std::setlocale(LC_ALL, n) != nullptr && std::localeconv()->decimal_point[0] == ',') {
      chosen = n;
      break;
    }
  }
  if (chosen == nullptr) {
    // A name may have been accepted and then rejected for lacking a comma, so the old locale has
    // to be put back before skipping.
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  std::locale savedGlobal;
  try {
    // Changes the C++ global locale too, which newly made streams pick up. The constructor throws
    // if the C++ library does not know the name.
    std::locale::global(std::locale(chosen));
  } catch (const std::exception&) {
    // The C locale alone still shows the fault of a locale-dependent conversion.
  }
  // Results are collected first and checked after the locale is restored, so that failure messages
  // and later tests do not run under the foreign locale.
  const std::u16string a = FloatStr(2.5);
  const std::u16string b = FloatStr(-1.25e-7);
  const double c = ToFloat(u"2.5");
  const double d = ToFloat(u"2,5");
  std::locale::global(savedGlobal);
  // Comes after the C++ locale is restored, because setting a named global locale also calls
  // setlocale and would overwrite this.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(a, u"2.5") << "locale " << chosen;
  EXPECT_EQ(b, u"-1.25E-7") << "locale " << chosen;
  EXPECT_EQ(c, 2.5) << "locale " << chosen;
  EXPECT_EQ(d, 0.0) << "locale " << chosen;
}

// ---------------------------------------------------------------- text helpers

TEST(TextHelpers, PosOf) {
  struct Row {
    std::u16string_view sub, s;
    int32_t expected;
  };
  // The text to find comes first and positions count from 0. An empty search text gives -1, unlike
  // the find of the standard string, which would give 0. The last row finds the second half of a
  // surrogate pair, so matching works on code units.
  const Row rows[] = {
      {u"lg", u"lg5", 0},   {u"x", u"abc", -1},    {u"", u"abc", -1},    {u"a", u"", -1},
      {u"", u"", -1},       {u"bc", u"abcbc", 1},  {u"abcd", u"abc", -1}, {u"A", u"abc", -1},
      {u"c", u"abc", 2},    {u"\xDC00", u"a\U00010000", 2},
  };
  for (const Row& r : rows)
    EXPECT_EQ(PosOf(r.sub, r.s), r.expected) << "PosOf(" << Show(r.sub) << ", " << Show(r.s) << ")";
}

TEST(TextHelpers, SubFromAndSubStrClip) {
  struct FromRow {
    std::u16string_view s;
    int32_t index;
    std::u16string_view expected;
  };
  const FromRow fromRows[] = {
      {u"abc", 1, u"bc"},  {u"abc", 3, u""},         {u"abc", -1, u"abc"}, {u"abc", 0, u"abc"},
      {u"abc", 99, u""},   {u"abc", INT32_MIN, u"abc"}, {u"", 0, u""},      {u"", -5, u""},
  };
  for (const FromRow& r : fromRows)
    EXPECT_EQ(SubFrom(r.s, r.index), r.expected) << "SubFrom(" << Show(r.s) << ", " << r.index << ")";

  struct StrRow {
    std::u16string_view s;
    int32_t index, count;
    std::u16string_view expected;
  };
  // Start and count are clipped separately, and index plus count must not overflow, as the
  // INT32_MAX rows check. A negative count gives an empty text.
  const StrRow strRows[] = {
      {u"abcdef", 2, 10, u"cdef"},
      {u"abcdef", 6, 1, u""},
      {u"abcdef", 1, -1, u""},
      {u"abcdef", -2, 3, u"abc"},  // the start moves to 0, the count stays
      {u"abcdef", 0, 0, u""},
      {u"abcdef", 1, 2, u"bc"},
      {u"abcdef", 7, 2, u""},
      {u"abcdef", 0, INT32_MAX, u"abcdef"},
      {u"abcdef", INT32_MIN, 2, u"ab"},
      {u"abcdef", INT32_MAX, INT32_MAX, u""},
      {u"", 0, 3, u""},
  };
  for (const StrRow& r : strRows)
    EXPECT_EQ(SubStr(r.s, r.index, r.count), r.expected)
        << "SubStr(" << Show(r.s) << ", " << r.index << ", " << r.count << ")";
}

TEST(TextHelpers, CharAtAndStrLength) {
  EXPECT_EQ(CharAt(u"abc", 0), u"a");
  EXPECT_EQ(CharAt(u"abc", 2), u"c");
  EXPECT_EQ(CharAt(u"a\U00010000", 1), u"\xD800");  // one code unit, not one character
  // Outside the contract: no crash, an empty result.
  EXPECT_EQ(CharAt(u"abc", 3), u"");
  EXPECT_EQ(CharAt(u"abc", -1), u"");
  EXPECT_EQ(CharAt(u"", 0), u"");

  EXPECT_EQ(StrLength(u""), 0);
  EXPECT_EQ(StrLength(u"abc"), 3);
  // Length counts code units: one for U+3042 and two for the surrogate pair.
  EXPECT_EQ(StrLength(u"\u3042\U00010000"), 3);
}

TEST(TextHelpers, DelSpaceAndIsBlank) {
  struct Row {
    std::u16string_view in, expected;
  };
  // The row with an embedded null passes its length explicitly; a view built from the bare literal
  // would stop at the null and miss the b.
  const Row rows[] = {
      {u" a\u3000b\tc", u"abc"},
      {u"", u""},
      {u" \u3000\t\r\n\x1F", u""},
      {std::u16string_view(u"a\0b", 3), u"ab"},
      {u"\x7F\u00A0\u2002x", u"\x7F\u00A0\u2002x"},  // DEL, no-break and en space stay
      {u" \U0001F600 ", u"\U0001F600"},
      {u"lc 5", u"lc5"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DelSpace(r.in), r.expected) << "DelSpace(" << Show(r.in) << ")";
    // Ties the two functions together: a text is blank exactly when DelSpace leaves nothing, which
    // includes the empty text.
    EXPECT_EQ(IsBlank(r.in), r.expected.empty()) << "IsBlank(" << Show(r.in) << ")";
  }
}

TEST(TextHelpers, IsHankaku) {
  struct Row {
    std::u16string_view in;
    bool expected;
  };
  // The results match comparing the whole text with the ranges from space to tilde and from U+FF61
  // to U+FF9F, not just testing the first character. That is why "}zzz" passes while "~a", which
  // sorts after "~", fails. The empty text sorts before both ranges.
  const Row rows[] = {
      {u"A", true},       {u"~", true},          {u" ", true},          {u"\uFF71", true},
      {u"\uFF61", true},  {u"\uFF9F", true},     {u"\u3042", false},    {u"", false},
      {u"\t", false},     {u"\x7F", false},      {u"\uFF60", false},    {u"\uFFA0", false},
      {u" abc", true},    {u"~a", false},        {u"}zzz", true},       {u"\uFF61abc", true},
      {u"\uFF9FA", false}, {u"\x1F~", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsHankaku(r.in), r.expected) << "IsHankaku(" << Show(r.in) << ")";
}

TEST(TextHelpers, SurrogateKind) {
  struct Row {
    std::u16string_view in;
    int32_t expected;
  };
  // The values on each side of the surrogate blocks fix the bounds: 1 for a leading half, 2 for a
  // trailing half, 0 otherwise. For a full pair the first unit decides.
  const Row rows[] = {
      {u"\xD800", 1}, {u"\xDBFF", 1}, {u"\xDC00", 2}, {u"\xDFFF", 2}, {u"\xD7FF", 0},
      {u"\xE000", 0}, {u"a", 0},      {u"\U00010000", 1}, {u"", 0},  // empty: outside the contract
  };
  for (const Row& r : rows)
    EXPECT_EQ(SurrogateKind(r.in), r.expected) << "SurrogateKind(" << Show(r.in) << ")";
}

TEST(NumberHelpers, MakeRGBAndDistance) {
  // Red counts once, green 256 times and blue 65536 times: 192 + 56320 + 12582912 = 12639424.
  // Parts are not limited to a byte, so a red of 256 equals a green of 1.
  EXPECT_EQ(MakeRGB(192, 220, 192), 12639424);
  EXPECT_EQ(MakeRGB(256, 0, 0), 256);
  EXPECT_EQ(MakeRGB(0, 1, 0), 256);
  EXPECT_EQ(MakeRGB(255, 255, 255), 16777215);
  EXPECT_EQ(MakeRGB(0, 0, 256), 16777216);
  EXPECT_EQ(MakeRGB(-1, 0, 0), -1);
  EXPECT_EQ(MakeRGB(0, 0, 32768), INT32_MIN);  // 32-bit wrap-around, no masking

  EXPECT_EQ(Distance(0, 0, 3, 4), 5.0);
  EXPECT_EQ(Distance(-1, -1, 2, 3), 5.0);
  EXPECT_EQ(Distance(2, 3, -1, -1), 5.0);
  EXPECT_EQ(Distance(1.5, 1.5, 1.5, 1.5), 0.0);
}

// ---------------------------------------------------------------- files and keyboard

TEST(FileHelpers, ExistAndDelete) {
  tztest::ScratchDir dir;
  const std::u16string file = dir.file("a.txt");
  tztest::WriteBytes(dir.path() / "a.txt", "x");
  std::filesystem::create_directory(dir.path() / "sub");
  const std::u16string folder = dir.file("sub");
  const std::u16string missing = dir.file("missing.txt");

  EXPECT_TRUE(FileExist(file));
  EXPECT_FALSE(FileExist(folder));
  EXPECT_FALSE(FileExist(missing));
  EXPECT_FALSE(FileExist(dir.file("nofolder/a.txt")));
  EXPECT_FALSE(FileExist(u""));

  EXPECT_FALSE(FileDelete(u""));
  EXPECT_FALSE(FileDelete(missing));
  EXPECT_FALSE(FileDelete(folder));
  // The folder is empty, so std::filesystem::remove would delete it without complaint. This shows
  // that the refusal above left it in place.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub"));
  EXPECT_TRUE(FileDelete(file));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.txt"));
  EXPECT_FALSE(FileExist(file));
  EXPECT_FALSE(FileDelete(file));
}

TEST(FileHelpers, LinksCountWhenTheyLeadToAFile) {
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "target.txt", "x");
  std::error_code ec;
  std::filesystem::create_symlink(dir.path() / "target.txt", dir.path() / "link.txt", ec);
  // Runs only if the first link worked, so that ec keeps the first error for the skip message. The
  // target gone.txt is not created, which leaves this link leading nowhere.
  if (!ec) std::filesystem::create_symlink(dir.path() / "gone.txt", dir.path() / "dangling.txt", ec);
  if (ec) GTEST_SKIP() << "symbolic links cannot be created here: " << ec.message();
  EXPECT_TRUE(FileExist(dir.file("link.txt")));
  EXPECT_FALSE(FileExist(dir.file("dangling.txt")));
}

TEST(KeyHelpers, EscPressedSamplesTheKeySource) {
  bool down = true;
  // The lambda captures nothing, so it can serve as a plain function pointer, and the state
  // reaches it through the context pointer. Changing down is then visible at the next call.
  platform::SetEscapeKeySource([](void* ctx) { return *static_cast<bool*>(ctx); }, &down);
  EXPECT_TRUE(EscPressed());
  EXPECT_TRUE(EscPressed());  // sampling consumes nothing
  down = false;
  EXPECT_FALSE(EscPressed());
  // The source holds the address of a local variable, so it must be removed before the test
  // returns. The checks above use EXPECT, which carries on after a failure, so this line is still
  // reached.
  platform::SetEscapeKeySource(nullptr, nullptr);
}

}  // namespace
