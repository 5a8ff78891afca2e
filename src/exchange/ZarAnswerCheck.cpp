// The answer checked: every line judged against the command syntax as the host will read
// it, and an exchange file judged as the reader reads it.
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <tz37/exchange/ZarAnswer.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/util/MyFunc.h>
#include "exchange/ZarReader.h"
#include "exchange/ZarRules.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/TextFile.h"

using namespace tz37;

namespace zar {

namespace {

std::u16string Q(std::u16string_view s) { return u"\"" + std::u16string(s) + u"\""; }
std::u16string Num(int32_t v) { return IntStr(v); }

// One line of the file as bytes: its text and how it ended.
struct RawLine {
  // Both views point into the buffer handed to SplitRaw, so a RawLine is valid only while that
  // buffer lives.
  std::string_view bytes;
  std::string_view end;  // "\r\n", "\r", "\n", or empty for a last line without one
};

// Chosen by CheckBytes from the byte-order mark alone; Ansi is what remains when there is none.
enum class Enc { Ansi, Utf8, Utf16LE, Utf16BE };

// The lines of the file, split at CR LF, CR and LF as the host splits them; the text ends
// at a zero byte (for UTF-16 at a zero code unit, which the caller looks for).
std::vector<RawLine> SplitRaw(std::string_view b) {
  // The input "a\r\n\nb" gives "a" ended by CR LF, an empty line ended by LF, and "b" with an
  // empty end. A final line break adds no extra empty line, and empty input gives no lines.
  std::vector<RawLine> out;
  size_t i = 0;
  while (i < b.size()) {
    size_t j = i;
    while (j < b.size() && b[j] != '\r' && b[j] != '\n') ++j;
    RawLine l{b.substr(i, j - i), {}};
    if (j < b.size()) {
      // The pair is tested before the single character; otherwise CR LF would count as two ends
      // and put an empty line between any two lines.
      const size_t e = b[j] == '\r' && j + 1 < b.size() && b[j + 1] == '\n' ? 2 : 1;
      l.end = b.substr(j, e);
      j += e;
    }
    out.push_back(l);
    i = j;
  }
  return out;
}

// True needs both well-formed sequences and at least one longer than a byte. Pure ASCII gives
// false, because it reads the same with or without a byte-order mark and so proves nothing about
// the encoding.
bool ValidUtf8WithMultibyte(std::string_view b) {
  bool multi = false;
  for (size_t i = 0; i < b.size();) {
    const auto c = static_cast<unsigned char>(b[i]);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE3 >> 4 is 14,
    // so 3; 0xF0 >> 3 is 30, so 4. A stray continuation byte such as 0x82 fits none of them and
    // gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The length is compared with what is left before the continuation bytes are read, so a
    // sequence cut off at the end is refused instead of read past the view.
    if (n == 0 || i + n > b.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) return false;
    multi = multi || n > 1;
    i += n;
  }
  return multi;
}

// Adds the pure ASCII case that ValidUtf8WithMultibyte answers with false; behind a byte-order
// mark such a text is in order.
bool ValidUtf8(std::string_view b) {
  return ValidUtf8WithMultibyte(b) || std::all_of(b.begin(), b.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x80;
         });
}

// A number as the writer writes it: sign, digits with at most one full stop, an exponent.
enum class NumForm { Ok, NotANumber, NotFinite, NotInteger, OutOfInteger };

// The form is scanned by hand and strtod serves only for the magnitude, so spellings that strtod
// alone would take, such as "0x10" or a leading space, are refused. "1e400" has a good form but
// overflows to infinity and gives NotFinite.
NumForm CheckNumber(std::u16string_view s, bool integer) {
  size_t i = 0;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
  size_t digits = 0;
  bool point = false, exponent = false;
  // A second full stop ends the loop, so "1.2.3" stops before ".3" and fails the later test that
  // the whole string was consumed.
  while (i < s.size() && ((s[i] >= u'0' && s[i] <= u'9') || (s[i] == u'.' && !point))) {
    if (s[i] == u'.') point = true; else ++digits;
    ++i;
  }
  // No digit at all covers "", "-", "." and the words for infinity and not-a-number, which get a
  // result of their own so that the message can tell them apart.
  if (digits == 0) {
    std::u16string low;
    // std::tolower is defined only for values an unsigned char can hold (and EOF), so wider code
    // units are passed through unchanged.
    for (char16_t c : s) low.push_back(c < 128 ? static_cast<char16_t>(std::tolower(c)) : c);
    if (low.find(u"inf") != std::u16string::npos || low.find(u"nan") != std::u16string::npos)
      return NumForm::NotFinite;
    return NumForm::NotANumber;
  }
  if (i < s.size() && (s[i] == u'E' || s[i] == u'e')) {
    exponent = true;
    ++i;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
    size_t e = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i, ++e;
    // An exponent mark needs a digit behind it: "1e" and "1e+" are refused, "1e5" goes on.
    if (e == 0) return NumForm::NotANumber;
  }
  if (i != s.size()) return NumForm::NotANumber;
  // Only sign, digits, full stop and exponent letter can be left here, all ASCII, so narrowing to
  // char loses nothing.
  std::string a(s.begin(), s.end());
  const double v = std::strtod(a.c_str(), nullptr);
  if (!std::isfinite(v)) return NumForm::NotFinite;
  if (integer) {
    // The spelling decides, not the value: "3.0" and "1e3" are refused as integers although both
    // are whole.
    if (point || exponent) return NumForm::NotInteger;
    // A double holds each 32-bit integer exactly, so the bounds are exact: 2147483647 passes and
    // 2147483648 does not.
    if (v < -2147483648.0 || v > 2147483647.0) return NumForm::OutOfInteger;
  }
  return NumForm::Ok;
}

// The gap from 10 to 100 is deliberate in the callers' terms: 10 means a solid colour and is
// treated apart, in Attribute and Colour.
bool IsHostColour(int32_t c) { return (c >= 1 && c <= 9) || (c >= 101 && c <= 356); }
bool IsLineType(int32_t t) {
  return (t >= 1 && t <= 9) || (t >= 11 && t <= 19) || (t >= 31 && t <= 39);
}

// Matched against the whole first field, and only after Attribute has had its turn. A key
// beginning with a prefix that Attribute takes, such as "cn" or "cc", would never get here.
constexpr std::u16string_view kTextKeys[] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                             u"cp", u"ct", u"ck", u"cz", u"c2"};
bool IsTextKey(std::u16string_view f0) {
  for (auto k : kTextKeys)
    if (f0 == k) return true;
  return false;
}

// Attributes that the entities use: a setting that no entity uses before the next of its
// kind replaces it was sent for nothing.
enum Setting : int { kLGrp, kLay, kCol, kLtp, kWid, kMjs, kMbs, kFont, kPCol, kSettings };
// Indexed by the values of Setting, so both lists must keep the same order.
constexpr std::u16string_view kSettingName[] = {u"layer group", u"layer",     u"line colour",
                                                 u"line type",   u"line width", u"text kind",
                                                 u"cc value",    u"font",       u"point colour"};

// Judges an answer line by line, carrying state from one to the next: settings not yet used,
// waiting "z" lines, an open polyline or dimension. Call Line for the lines in ascending order,
// then End once, which reports what is still open. The report is held by reference and must
// outlive the checker.
class Checker {
 public:
  explicit Checker(CheckReport& r) : r_(r) {}

  // Takes line and text explicitly, since a fault often shows only later and must be pinned to the
  // line that began it, such as a "pl" that nothing closes.
  void Add(int32_t line, Severity s, std::u16string_view text, std::u16string message) {
    r_.findings.push_back({line, s, std::u16string(text), std::move(message)});
    (s == Severity::Error ? r_.errors : r_.warnings)++;
  }
  void Error(std::u16string m) { Add(no_, Severity::Error, line_, std::move(m)); }
  void Warn(std::u16string m) { Add(no_, Severity::Warning, line_, std::move(m)); }

  void Line(int32_t no, std::u16string_view text) {
    no_ = no;
    // Only a view of the caller's string. Whatever a later line may need to quote, such as
    // polyText_ or lastText_, is copied into a string of its own.
    line_ = text;
    const bool textBefore = lastTextLine_ == no - 1 && lastTextLine_ > 0;
    n_ = DivideFields(text, buf_, ends_);
    const std::u16string_view f0 = Fld(0);
    // Returning before Command leaves commands_ alone, so an "hd" after blank lines still passes
    // as the first command.
    if (n_ == 1 && f0.empty()) {
      if (text.empty())
        Warn(u"empty line; the host passes over it");
      else
        Warn(u"line of spaces only; the host passes over it");
      return;
    }
    if (!text.empty() && (text[0] == u' ' || text[0] == u'\t'))
      Warn(u"the line begins with a space; the host reads it, the writer never writes it");
    // A line with a double quote is exempt, since the tab may belong to the text behind it; the
    // same holds for the trailing space below.
    if (text.find(u'\t') != std::u16string_view::npos && text.find(u'"') == std::u16string_view::npos)
      Warn(u"a tab separates values; the host reads it as a space");
    if (text.size() > 0 && text.back() == u' ' && text.find(u'"') == std::u16string_view::npos)
      trailingSpace_ = true;
    else
      trailingSpace_ = false;
    // CheckBytes has already removed a mark at the start of the file, so one found here is an
    // additional one.
    if (!text.empty() && text[0] == 0xFEFF) {
      Error(u"a byte-order mark inside the file, at the start of this line; the host reads it "
            u"as part of the keyword and passes over the line");
      return;
    }
    // Remembered so that the test below can tell whether Command reported anything for this line.
    const size_t before = r_.findings.size();
    Command(f0);
    // A line that is no command right after a text: a line break inside the text cut it.
    if (textBefore && r_.findings.size() > before && r_.findings.back().line == no &&
        unknown_) {
      r_.findings.back().message +=
          u"; it looks like the rest of the text of line " + Num(no - 1) +
          u", which a line break inside the text cut off";
      Add(no - 1, Severity::Error, lastText_,
          u"the text goes on in the next line: a line break inside a text ends the command; "
          u"the host draws only the part before it and misreads the rest");
    }
  }

  // Reports whatever only the end of the answer can show to be incomplete.
  void End() {
    no_ = 0;
    if (polyLine_ > 0)
      Add(polyLine_, Severity::Error, polyText_,
          u"polyline not closed: no \"#\" follows before the end of the answer; the host may "
          u"drop or misjoin its segments");
    if (dimLine_ > 0)
      Add(dimLine_, Severity::Error, dimText_,
          u"dimension not completed: \"msg\" needs a line and a \"cs\" text after it; the "
          u"host draws no dimension");
    PendingZ(u"the end of the answer");
    // Starts at kCol, so a layer group or layer left over at the end is not reported; one replaced
    // before use still is, through Setting.
    for (int k = kCol; k < kSettings; ++k) Unused(k, u"the end of the answer");
  }

 private:
  // The fields lie in buf_ back to back and ends_ holds where each one stops: for "ci" and "10"
  // the ends are 2 and 4, so field 1 is the range 2 to 4. An index outside the line gives an empty
  // view. The view lasts until the next line refills buf_.
  std::u16string_view Fld(int32_t k) const {
    if (k < 0 || k >= n_) return {};
    const size_t b = k == 0 ? 0 : ends_[static_cast<size_t>(k) - 1];
    return std::u16string_view(buf_).substr(b, ends_[static_cast<size_t>(k)] - b);
  }

  void Unused(int k, std::u16string_view why) {
    Set& s = set_[k];
    if (s.line > 0 && !s.used)
      Add(s.line, Severity::Warning, s.text,
          std::u16string(kSettingName[k]) + u" sent and never used: " + std::u16string(why) +
              u" comes before any entity that takes it");
    s = Set{};
  }
  void Setting(int k) {
    Unused(k, u"line " + Num(no_));
    set_[k] = Set{no_, std::u16string(line_), false};
  }
  // Marking an empty slot has no effect: Unused looks at the line first, and Setting writes a new
  // Set with the flag down.
  void Use(std::initializer_list<int> ks) {
    for (int k : ks) set_[k].used = true;
  }

  // Reached when a "#" or the end comes while "z" lines still wait. An entity takes them without a
  // message, in EntityStart.
  void PendingZ(std::u16string_view where) {
    if (zLine_ > 0)
      Add(zLine_, Severity::Error, zText_,
          u"\"z\" lines followed by no entity (" + std::u16string(where) +
              u" comes first); the host gives the bits to no entity or to a later one");
    zLine_ = 0;
    zBits_ = 0;
  }

  // Values 1..count of the line as numbers; the ones in `ints` (1-based) as integers.
  bool Values(int32_t from, int32_t to, std::initializer_list<int32_t> ints = {}) {
    // Goes on after a bad value, so that one pass reports all of them. Missing fields are not
    // reported here; callers compare n_ first. A start of 0 is used for line segments, whose first
    // number stands where other lines have the keyword.
    bool ok = true;
    for (int32_t k = from; k <= to && k < n_; ++k) {
      bool integer = false;
      for (int32_t i : ints) integer = integer || i == k;
      const NumForm f = CheckNumber(Fld(k), integer);
      const std::u16string which = u"value " + Num(k) + u" " + Q(Fld(k));
      switch (f) {
        case NumForm::Ok:
          break;
        case NumForm::NotANumber:
          Error(which + u" is not a number; the host reads it as 0 or stops the line there");
          ok = false;
          break;
        case NumForm::NotFinite:
          Error(which + u" is not a finite number; the host cannot draw it");
          ok = false;
          break;
        case NumForm::NotInteger:
          Error(which + u" must be a whole number; the host reads only its integer part or 0");
          ok = false;
          break;
        case NumForm::OutOfInteger:
          Error(which + u" is too large for a whole number; the host misreads it");
          ok = false;
          break;
      }
    }
    return ok;
  }
  double V(int32_t k) const { return ToFloat(Fld(k)); }
  int32_t I(int32_t k) const { return ToInt(Fld(k)); }

  void Count(std::u16string_view what, std::u16string_view want) {
    std::u16string m = u"wrong number of values: " + std::u16string(what) + u" takes " +
                       std::u16string(want) + u", the line has " + Num(n_ - 1);
    // Line set the flag for this same line; the hint explains a count that seems one too high.
    if (trailingSpace_) m += u" (a space at the end of the line counts as an empty value)";
    Error(m + u"; the host passes over the line or reads another command");
  }

  // The value written straight behind an attribute keyword.
  bool Rest(std::u16string_view f0, size_t key, int32_t& v, std::u16string_view what) {
    // v is written only when the result is true. For "lc5" the key length is 2 and the rest is
    // "5".
    const std::u16string_view rest = f0.substr(key);
    if (rest.empty()) {
      Error(u"no " + std::u16string(what) + u" behind " + Q(f0.substr(0, key)) +
            u"; the host reads 0");
      return false;
    }
    const NumForm f = CheckNumber(rest, true);
    // CheckNumber accepts a leading plus, so it is refused here separately: "lc+3" is an error,
    // while a minus passes on to the caller's range test.
    if (f != NumForm::Ok || rest[0] == u'+') {
      Error(std::u16string(what) + u" " + Q(rest) + u" is not a whole number; the host reads " +
            Num(ToInt(rest)));
      return false;
    }
    v = ToInt(rest);
    return true;
  }

  void NoValues(std::u16string_view f0) {
    if (n_ > 1) Count(Q(f0), u"no values");
  }

  void LayerDigit(std::u16string_view f0, int k, std::u16string_view what) {
    // Recorded before the digit is checked, so a faulty line still replaces the earlier setting
    // and is itself followed up for use.
    Setting(k);
    if (n_ > 1) Count(Q(f0.substr(0, 2)), u"no value apart from its digit");
    if (f0.size() == 2) {
      Error(u"no " + std::u16string(what) + u" digit behind " + Q(f0) + u"; the host reads 0");
      return;
    }
    // Index 2 exists here, because the branch above returned for a keyword of exactly two
    // characters.
    const char16_t c = f0[2];
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    // The first character is judged before the length: "lgX" is no hexadecimal digit, while "lg12"
    // begins with one and is reported as out of range.
    if (!hex) {
      Error(std::u16string(what) + u" " + Q(f0.substr(2)) +
            u" is not one hexadecimal digit (0 to F); the host reads 0");
    } else if (f0.size() > 3) {
      Error(std::u16string(what) + u" " + Q(f0.substr(2)) +
            u" out of range: one hexadecimal digit 0 to F; the host reads only the first, " +
            Q(f0.substr(2, 1)));
    }
  }

  void Colour(int32_t c, bool solid) {
    if (IsHostColour(c) || (solid && c == 10)) return;
    Error(u"colour " + Num(c) + u" out of range: 1 to 9 or 101 to 356" +
          (solid ? u" (10 with a solid colour value)" : u"") +
          u"; the host draws in a colour it picks itself or none");
  }

  // True means that the keyword belongs to an attribute, even when its value was reported as
  // faulty, so Command stops there. False lets Command try the remaining keywords. Longer prefixes
  // must be tested before shorter ones: "lgn" before "lg", "cn$" before "cn".
  bool Attribute(std::u16string_view f0) {
    int32_t v = 0;
    if (f0.size() == 2 && f0[0] == u'z' && f0[1] >= u'1' && f0[1] <= u'5') {
      NoValues(f0);
      // "z1" gives bit 1 and "z5" gives 16, so the 8 and 16 in the test below stand for "z4" and
      // "z5".
      const int32_t bit = 1 << (f0[1] - u'1');
      if (zBits_ & bit) Warn(Q(f0) + u" given twice for one entity; the host sets the bit once");
      if ((bit == 8 && (zBits_ & 16)) || (bit == 16 && (zBits_ & 8)))
        Warn(u"\"z4\" beside \"z5\"; the host takes \"z5\" alone");
      // Keeps the first line of a group of "z" lines, which is where PendingZ puts its error.
      if (zLine_ == 0) {
        zLine_ = no_;
        zText_ = line_;
      }
      zBits_ |= bit;
      return true;
    }
    if (f0.starts_with(u"lgn") || f0.starts_with(u"lyn")) {
      // Set for a rejected keyword, so that Line can recognise the tail of a broken text.
      unknown_ = true;
      Error(Q(f0.substr(0, 3)) + u" (a layer name) is a record of the exchange file, not a "
            u"command; the host passes over the line");
    } else if (f0.starts_with(u"lg")) {
      LayerDigit(f0, kLGrp, u"layer group");
    } else if (f0.starts_with(u"ly")) {
      LayerDigit(f0, kLay, u"layer");
    } else if (f0.starts_with(u"lc")) {
      Setting(kCol);
      if (!Rest(f0, 2, v, u"colour")) return true;
      if (v == 10) {
        // n_ counts the keyword as well, so 2 means one value.
        if (n_ != 2) {
          Count(u"\"lc10\"", u"one value, the solid colour");
        } else if (Values(1, 1, {1})) {
          // Blue is the highest byte: pure red is 255 and pure blue 255 × 65536 = 16711680.
          const int32_t rgb = I(1);
          if (rgb < 0 || rgb > 0xFFFFFF)
            Error(u"solid colour " + Num(rgb) +
                  u" out of range: 0 to 16777215 (r + g × 256 + b × 65536); the host draws black");
        }
      } else {
        if (n_ > 1) Count(Q(f0), u"no value apart from its colour number");
        Colour(v, false);
      }
    } else if (f0.starts_with(u"lt")) {
      Setting(kLtp);
      if (n_ > 1) Count(Q(f0.substr(0, 2)), u"no value apart from its number");
      if (Rest(f0, 2, v, u"line type") && !IsLineType(v))
        Error(u"line type " + Num(v) +
              u" out of range: 1 to 9, 11 to 19 or 31 to 39; the host draws another line type");
    } else if (f0.starts_with(u"lw")) {
      Setting(kWid);
      if (n_ > 1) Count(Q(f0.substr(0, 2)), u"no value apart from its width");
      if (Rest(f0, 2, v, u"line width") && (v < 0 || v > 30000))
        Error(u"line width " + Num(v) + u" out of range: 0 to 30000; the host draws width 0");
    } else if (f0.starts_with(u"cn$")) {
      Setting(kFont);
      // The quote is looked for in the undivided line, since f0 is matched in its form without it.
      if (!line_.starts_with(u"cn\"$")) {
        if (n_ > 1)
          Error(u"font name with a space but no double quote (write cn\"$name); the host takes "
                u"only " + Q(f0.substr(3)));
        else
          Warn(u"font line without its double quote (cn\"$name); the host reads it, but a name "
               u"with a space would be cut");
      }
      if (f0.size() == 3) Warn(u"empty font name; the host keeps its current font");
    } else if (f0.starts_with(u"cn")) {
      Setting(kMjs);
      if (!Rest(f0, 2, v, u"text kind")) return true;
      if (v < 0 || v > 10) {
        Error(u"text kind " + Num(v) + u" out of range: 0 to 10; the host takes its current kind");
      } else if (v == 0) {
        // Kind 0 carries its own size, as in "cn0 3 3 0.5 2": width 3, height 3, spacing 0.5,
        // colour 2.
        if (n_ != 5) {
          Count(u"\"cn0\"", u"four values: width, height, spacing, colour");
        } else if (Values(1, 4, {4})) {
          if (V(1) <= 0 || V(2) <= 0)
            Error(u"text width and height must be above 0; the host draws no readable text");
          if (V(3) < 0) Warn(u"negative text spacing; the host draws the characters overlapping");
          Colour(I(4), false);
        }
      } else if (n_ > 1) {
        Count(Q(f0), u"no values (a kind 1 to 10 takes its size from the drawing)");
      }
    } else if (f0.starts_with(u"cc")) {
      Setting(kMbs);
      if (n_ > 1) Count(Q(f0.substr(0, 2)), u"no value apart from its digit");
      // Compared as a single character, so "cc08" fails by its length and "cc9" by its range.
      if (f0.size() != 3 || f0[2] < u'0' || f0[2] > u'8')
        Error(u"cc value " + Q(f0.substr(2)) + u" out of range: one digit 0 to 8; the host reads " +
              Num(f0.size() >= 3 && f0[2] >= u'0' && f0[2] <= u'8' ? f0[2] - u'0' : 0));
    } else if (f0.starts_with(u"pn")) {
      // The point colour has its own slot beside the line colour; neither replaces the other.
      Setting(kPCol);
      if (n_ > 1) Count(Q(f0.substr(0, 2)), u"no value apart from its colour number");
      if (Rest(f0, 2, v, u"point colour")) Colour(v, false);
    } else {
      return false;
    }
    return true;
  }

  // An entity line: the pending "z" lines and settings are used, an open polyline or
  // dimension is left or continued.
  void EntityStart(bool isLine, bool isDimText) {
    // Segments are the sole entities a polyline can hold. Clearing polyLine_ keeps End from
    // reporting the same polyline again; a later "#" then finds none open.
    if (polyLine_ > 0 && !isLine) {
      Add(polyLine_, Severity::Error, polyText_,
          u"polyline not closed: line " + Num(no_) +
              u" draws another entity before \"#\"; the host ends the polyline there");
      polyLine_ = 0;
    }
    // A dimension stays open across line segments and its own "cs" text; anything else drawn
    // breaks it off.
    if (dimLine_ > 0 && !isLine && !isDimText) {
      Add(dimLine_, Severity::Error, dimText_,
          u"dimension not completed: line " + Num(no_) +
              u" comes before its \"cs\" text; the host draws no dimension");
      dimLine_ = 0;
    }
    // The line inside a dimension does not take the waiting "z" bits; they are kept for the text
    // that completes it.
    if (!(dimLine_ > 0 && isLine)) {
      zLine_ = 0;
      zBits_ = 0;
    }
    ++drawn_;
  }

  void Draws(bool nothing, std::u16string_view why) {
    if (nothing) Warn(u"draws nothing (" + std::u16string(why) + u"); the host passes over it");
  }

  // Each kind is checked in the same order: number of fields, values, then EntityStart and Use. A
  // line refused for its count or its values returns before EntityStart, so it uses up no settings
  // or "z" bits and leaves an open polyline or dimension as it was.
  void Entity(std::u16string_view f0) {
    const bool number = (f0[0] >= u'0' && f0[0] <= u'9') || f0[0] == u'-' || f0[0] == u'+' ||
                        f0[0] == u'.';
    if (number) {
      if (n_ != 4) {
        Count(u"a line segment", u"four numbers");
        return;
      }
      if (!Values(0, 3)) return;
      const bool inDim = dimLine_ > 0;
      EntityStart(true, false);
      if (inDim) {
        Use({kLGrp, kLay, kCol, kLtp, kWid});
        // Text reads this when the "cs" line arrives, to tell whether the dimension got its line.
        dimHasLine_ = true;
        Draws(Coincide(V(0), V(1), V(2), V(3)), u"its two ends coincide");
        return;
      }
      Use({kLGrp, kLay, kCol, kLtp, kWid});
      // Read at the "#", which warns when the count is still 0.
      if (polyLine_ > 0) ++polySegments_;
      Draws(Coincide(V(0), V(1), V(2), V(3)), u"its two ends coincide");
      return;
    }
    if (f0 == u"ci") {
      if (n_ != 4 && n_ != 8) return Count(u"\"ci\"", u"three values (circle) or seven (arc)");
      if (!Values(1, n_ - 1)) return;
      EntityStart(false, false);
      Use({kLGrp, kLay, kCol, kLtp, kWid});
      Draws(BadRadius(V(3)), u"radius 0 or below");
      // Value 6 exists only in the arc form, hence the test of the count.
      if (n_ == 8) Draws(NearZero(V(6)), u"flattening 0");
      return;
    }
    if (IsTextKey(f0)) return Text(f0);
    if (f0 == u"pt") {
      if (n_ != 3 && n_ != 6) return Count(u"\"pt\"", u"two values (point) or five (mark)");
      // Value 5, the mark code, must be whole. In the short form Values stops before it, so the
      // list needs no case of its own.
      if (!Values(1, n_ - 1, {5})) return;
      EntityStart(false, false);
      // Points take kPCol and not kCol, so an "lc" followed by points alone is reported as never
      // used.
      Use({kLGrp, kLay, kPCol, kWid});
      if (n_ == 6) {
        if (I(5) < -7 || I(5) > 11)
          Error(u"mark code " + Num(I(5)) + u" out of range: -7 to 11; the host draws mark -3");
        if (NearZero(V(3))) Warn(u"mark scale 0; the host draws it at scale 1");
      }
      return;
    }
    if (f0 == u"sl") {
      if (n_ != 5 && n_ != 7 && n_ != 9)
        return Count(u"\"sl\"", u"four, six or eight values (two, three or four corners)");
      if (!Values(1, n_ - 1)) return;
      EntityStart(false, false);
      Use({kLGrp, kLay, kCol, kWid});
      // Two coordinates a corner: 7 fields less the keyword make 6 values, so 3 corners. Corner a
      // lies in fields 1 + 2a and 2 + 2a, which puts the last of three in 5 and 6.
      const int32_t c = (n_ - 1) / 2;
      bool same = false;
      for (int32_t a = 0; a < c; ++a)
        for (int32_t b = a + 1; b < c; ++b)
          same = same || Coincide(V(1 + 2 * a), V(2 + 2 * a), V(1 + 2 * b), V(2 + 2 * b));
      if (same) Warn(u"two corners coincide; the host draws fewer corners or nothing");
      return;
    }
    if (f0 == u"sc" || f0 == u"se" || f0 == u"so" || f0 == u"sg") {
      const bool coded = f0 == u"sc" || f0 == u"se";
      if (n_ != 9)
        return Count(Q(f0), coded ? u"eight values: seven numbers and a code"
                                  : u"eight values, the last the inner radius");
      // Value 8 is a whole-number code for "sc" and "se", but a radius that may have a fraction
      // for "so" and "sg".
      if (!Values(1, 8, coded ? std::initializer_list<int32_t>{8} : std::initializer_list<int32_t>{}))
        return;
      EntityStart(false, false);
      Use({kLGrp, kLay, kCol, kWid});
      if (coded) {
        const int32_t cod = I(8);
        const bool ok = f0 == u"sc" ? IsSolidCCode(cod) : IsSolidECode(cod);
        if (!ok)
          Error(u"code " + Num(cod) + u" out of range: " +
                (f0 == u"sc" ? u"0, 5, 100 or -1" : u"0 or 100") + u"; the host draws nothing");
        Draws(BadRadius(V(3)) || NearZero(V(4)), u"radius or flattening 0");
      } else {
        // The arguments leave the order of the line: radius from value 3, inner radius from 8,
        // flattening from 4.
        Draws(BadRing(V(3), V(8), V(4)), u"radius, inner radius or flattening out of order");
      }
      return;
    }
    if (f0 == u"BL") {
      unknown_ = true;
      Error(u"\"BL\" is a record of the exchange file, not a command: no command draws a block "
            u"insertion; the host passes over the line");
      return;
    }
    unknown_ = true;
    Error(u"unknown keyword " + Q(f0) + u"; the host passes over the line");
  }

  // Takes the text from the undivided line behind the first double quote, because division into
  // fields would break it at its spaces. Six fields are the least: keyword, four numbers and one
  // word of text.
  void Text(std::u16string_view f0) {
    const size_t quote = line_.find(u'"');
    if (n_ < 6) return Count(Q(f0), u"four numbers and a text after a double quote");
    if (!Values(1, 4)) return;
    if (quote == std::u16string_view::npos) {
      // More than six fields without a quote means that the text itself was split at a space.
      if (n_ > 6)
        Error(u"text without its double quote; the host takes only the first word, " + Q(Fld(5)));
      else
        Warn(u"text without its double quote; the host reads one word, but spaces would cut it");
    }
    // Settled before EntityStart, which may clear dimLine_. Any other text key leaves this false,
    // and EntityStart then reports the dimension as not completed.
    const bool dim = dimLine_ > 0 && f0 == u"cs";
    if (dimLine_ > 0 && f0 == u"cs" && !dimHasLine_)
      Add(dimLine_, Severity::Error, dimText_,
          u"dimension without its line: \"msg\" must be followed by a line; the host takes the "
          u"line of an earlier dimension or a default one");
    EntityStart(false, dim);
    Use({kLGrp, kLay, kMjs, kMbs, kFont});
    if (dim) {
      // Closes the dimension. Its text also counts as using the line attributes, which a plain
      // text does not.
      dimLine_ = 0;
      Use({kCol, kLtp, kWid});
    }
    const std::u16string_view st = quote == std::u16string_view::npos ? Fld(5) : line_.substr(quote + 1);
    for (char16_t c : st) {
      if (c < 0x20) {
        Warn(u"a control character inside the text; the host drops it");
        break;
      }
    }
    Draws(NoDirection(V(3), V(4)), u"direction 0, 0");
    // An empty text in a dimension is let through without this warning.
    if (!dim) Draws(IsBlank(st), u"the text is empty or only spaces");
    // Set only for a text that passed the checks of count and numbers; Line compares it with the
    // number of the next line.
    lastTextLine_ = no_;
    lastText_ = line_;
  }

  // Exact keywords come first, then the attribute prefixes, then the lines that open or close a
  // group, and last the entities, where a leading number means a line segment. An unknown keyword
  // ends up in Entity too.
  void Command(std::u16string_view f0) {
    unknown_ = false;
    // Counts unknown keywords as well. The "hd" test below and the "hq" test in CheckBytes rely on
    // it.
    ++commands_;
    if (f0 == u"hd") {
      NoValues(f0);
      if (hdLine_ > 0)
        Error(u"\"hd\" twice (first in line " + Num(hdLine_) +
              u"); the host deletes the selection once and misreads the rest");
      else if (commands_ > 1)
        Error(u"\"hd\" is not the first line; the host takes it only as the first line, so the "
              u"lines before it are drawn and the selection is not replaced as meant");
      if (hdLine_ == 0) hdLine_ = no_;
      return;
    }
    if (f0 == u"hq") {
      NoValues(f0);
      // Whether "hq" stands alone can be told only after the last line, so CheckBytes judges it
      // once End has run.
      hqLine_ = no_;
      hqText_ = line_;
      return;
    }
    if (f0.starts_with(u"h#")) return;
    if (f0 == u"bz") return NoValues(f0);
    if (f0 == u"hn") {
      if (n_ != 5) return Count(u"\"hn\"", u"four values");
      Values(1, 4);
      return;
    }
    if (Attribute(f0)) return;
    if (f0 == u"pl") {
      NoValues(f0);
      if (polyLine_ > 0)
        Add(polyLine_, Severity::Error, polyText_,
            u"polyline not closed: a new \"pl\" in line " + Num(no_) +
                u" comes before \"#\"; the host ends it there");
      if (dimLine_ > 0) {
        Add(dimLine_, Severity::Error, dimText_,
            u"dimension not completed: \"pl\" in line " + Num(no_) + u" comes before its text");
        dimLine_ = 0;
      }
      polyLine_ = no_;
      polyText_ = line_;
      polySegments_ = 0;
      return;
    }
    if (f0 == u"#") {
      NoValues(f0);
      // A segment has already taken the "z" lines before it, so those still waiting here stand
      // between the last entity and the "#".
      PendingZ(u"\"#\" in line " + Num(no_));
      if (dimLine_ > 0) {
        Add(dimLine_, Severity::Error, dimText_,
            u"dimension not completed: \"#\" in line " + Num(no_) + u" comes before its text");
        dimLine_ = 0;
      } else if (polyLine_ == 0) {
        Warn(u"\"#\" closes no polyline; the host passes over it");
      } else if (polySegments_ == 0) {
        Warn(u"polyline without segments; the host draws nothing");
      }
      polyLine_ = 0;
      return;
    }
    if (f0 == u"msg") {
      NoValues(f0);
      if (polyLine_ > 0) {
        Add(polyLine_, Severity::Error, polyText_,
            u"polyline not closed: \"msg\" in line " + Num(no_) + u" comes before \"#\"");
        // "msg" closes a polyline and "pl" closes a dimension, so polyLine_ and dimLine_ are never
        // both set; Entity relies on this when it assigns a segment to one of them.
        polyLine_ = 0;
      }
      if (dimLine_ > 0)
        Add(dimLine_, Severity::Error, dimText_,
            u"dimension not completed: a new \"msg\" in line " + Num(no_) + u" comes before its text");
      dimLine_ = no_;
      dimText_ = line_;
      dimHasLine_ = false;
      return;
    }
    Entity(f0);
  }

 public:
  // Line numbers count from 1, so 0 means not seen. CheckBytes reads the values for "hq" after the
  // last line.
  int32_t hdLine_ = 0, hqLine_ = 0, commands_ = 0, drawn_ = 0;
  std::u16string hqText_;

 private:
  struct Set {
    int32_t line = 0;
    std::u16string text;
    bool used = false;
  };
  CheckReport& r_;
  int32_t no_ = 0;
  std::u16string_view line_;
  // Refilled by DivideFields for each line; the views from Fld point into it.
  std::u16string buf_;
  FieldEnds ends_{};
  int32_t n_ = 0;
  bool trailingSpace_ = false;
  bool unknown_ = false;
  std::array<Set, kSettings> set_{};
  int32_t zLine_ = 0, zBits_ = 0;
  std::u16string zText_;
  int32_t polyLine_ = 0, polySegments_ = 0;
  std::u16string polyText_;
  int32_t dimLine_ = 0;
  bool dimHasLine_ = false;
  std::u16string dimText_;
  int32_t lastTextLine_ = 0;
  std::u16string lastText_;
};

// Header records of the exchange file, by the keyword the reader knows them by.
constexpr std::u16string_view kHeaderKeys[] = {u"file=", u"hk",  u"hs",   u"hzs", u"hcw",
                                               u"hch",   u"hcd", u"hcc",  u"bz",  u"hn",
                                               u"hrgb",  u"lgn", u"lyn",  u"hp"};

// Records that only the host writes: a file with one of them is an exchange file. Block
// insertions, indicated points and layer names are left out: a faulty answer may hold them.
bool IsHeaderOnly(std::u16string_view f0) {
  // Searched for anywhere in the field, unlike the other keys, which must match it whole.
  if (f0.find(u"file=") != std::u16string_view::npos) return true;
  for (auto k : {u"hk", u"hs", u"hzs", u"hcw", u"hch", u"hcd", u"hcc", u"hrgb"})
    if (f0 == k) return true;
  return false;
}

// An exchange file holds header records and no "hd" or "hq".
template <class Lines>
bool HasExchangeHeader(const Lines& lines) {
  // One "hd" or "hq" settles the matter against an exchange file, even after header records, so
  // the loop may stop early there but never on a header. With neither kind present the text is
  // taken for an answer.
  std::u16string buf;
  FieldEnds fe{};
  bool header = false, answer = false;
  for (const auto& l : lines) {
    DivideFields(l, buf, fe);
    const std::u16string_view f0 = std::u16string_view(buf).substr(0, fe[0]);
    header = header || IsHeaderOnly(f0);
    answer = answer || f0 == u"hd" || f0 == u"hq";
    if (answer) return false;
  }
  return header;
}

void CheckExchangeLine(CheckReport& r, int32_t no, std::u16string_view text, std::u16string& buf,
                       FieldEnds& ends) {
  // The buffer and the ends come from the caller, to be used again for the next line.
  const int32_t n = DivideFields(text, buf, ends);
  const std::u16string_view f0 = std::u16string_view(buf).substr(0, ends[0]);
  if (n == 1 && f0.empty()) return;
  const int32_t row = FindRecord(f0, n);
  if (row < 0) {
    ++r.passedOver;
    r.findings.push_back({no, Severity::Warning, std::u16string(text),
                          u"the reader passes over this line: " + Q(f0) +
                              u" with " + Num(n - 1) + u" values is no record it knows"});
    ++r.warnings;
    return;
  }
  const RecordRow& rec = kRecords[static_cast<size_t>(row)];
  // This row matches by the number of fields and not by a keyword, so a line such as "abc 1 2 3"
  // lands here too and needs the test for a number.
  if (rec.match == KeyMatch::Any) {
    const char16_t c = f0[0];
    const bool number = (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.';
    if (!number) {
      r.findings.push_back({no, Severity::Warning, std::u16string(text),
                            u"four fields whose first is no number: the reader makes a line of "
                            u"it that starts at x = 0"});
      ++r.warnings;
    }
    return;
  }
  for (const auto k : kHeaderKeys) {
    if (rec.key != k) continue;
    // Each header key is listed once, however many lines carry it.
    bool seen = false;
    for (const auto& h : r.headerRecords) seen = seen || h == k;
    if (!seen) r.headerRecords.emplace_back(k);
  }
}

}  // namespace

CheckReport CheckBytes(std::string_view bytes) {
  CheckReport r;
  Enc enc = Enc::Ansi;
  std::string_view body = bytes;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    enc = Enc::Utf8;
    body.remove_prefix(3);
  } else if (bytes.starts_with("\xFF\xFE")) {
    enc = Enc::Utf16LE;
  } else if (bytes.starts_with("\xFE\xFF")) {
    enc = Enc::Utf16BE;
  }

  // The lines as text, each with how its bytes ended.
  std::vector<std::u16string> lines;
  std::vector<std::string_view> ends;
  bool zero = false;
  if (enc == Enc::Utf16LE || enc == Enc::Utf16BE) {
    std::u16string text;
    platform::DecodeUtf16(bytes.substr(2), enc == Enc::Utf16BE, text);
    // Looked for after decoding, since in UTF-16 a zero byte is an ordinary half of each ASCII
    // character; only a whole zero unit ends the text.
    const size_t z = text.find(u'\0');
    if (z != std::u16string::npos) {
      zero = true;
      text.resize(z);
    }
    size_t i = 0;
    while (i < text.size()) {
      size_t j = i;
      while (j < text.size() && text[j] != u'\r' && text[j] != u'\n') ++j;
      lines.push_back(text.substr(i, j - i));
      std::string_view e;
      if (j < text.size()) {
        const bool crlf = text[j] == u'\r' && j + 1 < text.size() && text[j + 1] == u'\n';
        // These views refer to string literals, so they stay valid after the decoded text is gone.
        e = crlf ? "\r\n" : text[j] == u'\r' ? "\r" : "\n";
        j += crlf ? 2 : 1;
      }
      ends.push_back(e);
      i = j;
    }
  } else {
    // Cut before the split, so nothing behind the zero becomes a line or enters the encoding tests
    // below.
    const size_t z = body.find('\0');
    if (z != std::string_view::npos) {
      zero = true;
      body = body.substr(0, z);
    }
    for (const RawLine& l : SplitRaw(body)) {
      std::u16string t;
      if (enc == Enc::Utf8)
        platform::DecodeUtf8(l.bytes, t);
      else
        platform::DecodeAnsi(l.bytes, t);
      lines.push_back(std::move(t));
      ends.push_back(l.end);
    }
  }
  r.lines = static_cast<int32_t>(lines.size());
  // The zero stands in the last line when that has no line end yet, else in a line of its own.
  const bool zeroOwnLine = lines.empty() || !ends.back().empty();
  const int32_t zeroLine = r.lines + (zeroOwnLine ? 1 : 0);
  const std::u16string zeroText = zeroOwnLine ? u"" : lines.back();

  r.exchangeFile = HasExchangeHeader(lines);

  // For an exchange file it serves only to add the finding about the zero; Line and End are not
  // called.
  Checker c(r);
  if (r.exchangeFile) {
    std::u16string buf;
    FieldEnds fe{};
    for (size_t i = 0; i < lines.size(); ++i)
      CheckExchangeLine(r, static_cast<int32_t>(i) + 1, lines[i], buf, fe);
    if (zero)
      c.Add(zeroLine, Severity::Error, zeroText,
            u"the text ends at a zero byte: the reader reads nothing after it");
  } else {
    if (enc == Enc::Utf16LE || enc == Enc::Utf16BE)
      c.Add(0, Severity::Error, u"",
            u"the answer is UTF-16; the host expects UTF-8 with a byte-order mark or the ANSI "
            u"code page, and reads nothing of it");
    // Text that is pure ASCII reads alike in both encodings and is not reported.
    if (enc == Enc::Ansi && ValidUtf8WithMultibyte(body))
      c.Add(0, Severity::Error, u"",
            u"the answer is UTF-8 without a byte-order mark; the host reads it in the ANSI code "
            u"page and garbles every character beyond ASCII");
    if (enc == Enc::Utf8 && !ValidUtf8(body))
      c.Add(0, Severity::Error, u"",
            u"the answer begins with a UTF-8 byte-order mark but holds bytes that are no UTF-8; "
            u"the host garbles them");
    if (zero)
      c.Add(zeroLine, Severity::Error, zeroText,
            u"a zero byte in the answer; the host reads nothing after it");
    if (lines.empty())
      c.Add(0, Severity::Error, u"",
            u"the answer is empty; the writer sends \"hq\" for an answer that changes nothing");
    for (size_t i = 0; i < lines.size(); ++i) {
      const int32_t no = static_cast<int32_t>(i) + 1;
      if (ends[i] == "\n" || ends[i] == "\r") {
        c.Add(no, Severity::Error, lines[i],
              std::u16string(u"the line ends with ") + (ends[i] == "\n" ? u"LF" : u"CR") +
                  u" alone; the host expects CR LF and may read this line and the next as one");
      } else if (ends[i].empty() && !zero) {
        // Left out when a zero cut the text, because the missing line end then follows from the
        // cut, which has its own error.
        c.Add(no, Severity::Error, lines[i],
              u"the last line has no line end; the host expects CR LF after every line and may "
              u"not read it");
      }
      c.Line(no, lines[i]);
    }
    c.End();
    // The count includes the "hq" itself, so more than 1 means other commands; blank lines do not
    // count.
    if (c.hqLine_ > 0 && c.commands_ > 1)
      c.Add(c.hqLine_, Severity::Error, c.hqText_,
            u"\"hq\" with other lines; \"hq\" says that nothing changes and must stand alone, so "
            u"the host may apply none of the other lines");
  }
  // Findings are added when a fault comes to light, often against an earlier line, as with an
  // unclosed polyline. A stable sort keeps those of one line in the order they were found.
  std::stable_sort(r.findings.begin(), r.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return r;
}

bool IsExchangeFile(std::string_view bytes) {
  std::u16string text;
  platform::TextEncoding enc;
  platform::DecodeText(bytes, text, enc);
  // These are views into the decoded text, which must live as long as they are read.
  std::vector<std::u16string_view> lines;
  platform::SplitLines(text, lines);
  return HasExchangeHeader(lines);
}

// False means that the file could not be read, and the report is then left untouched. Faults in
// the content still give true and show up in the report.
bool CheckFile(const std::u16string& path, CheckReport& report) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  report = CheckBytes(bytes);
  return true;
}

}  // namespace zar
