// Code page 932 from the tables. A file of its own, apart from the other conversions, so
// that the Windows program, which converts with the system, does not carry the tables.
#include "platform/Encoding.h"

#include "platform/AsciiRuns.h"
#include "platform/Cp932Tables.h"

namespace platform {

void DecodeCp932(std::string_view bytes, std::u16string& out) {
  // A lead byte takes the next byte, whatever it is, unless that is a NUL or missing.
  auto one = [](const unsigned char* s, size_t n, size_t& i, char16_t*& d) {
    const unsigned char b = s[i];
    const unsigned row = cp932::kLeadRow[b];
    if (row != 0 && i + 1 < n && s[i + 1] != 0) {
      *d++ = cp932::kPair[row - 1][s[i + 1]];
      i += 2;
    } else {
      *d++ = cp932::kSingle[b];
      ++i;
    }
  };
  ascii::DecodeWithAsciiRuns(bytes, out, one);
}

bool IsCp932LeadByte(unsigned char b) { return cp932::kLeadRow[b] != 0; }

void EncodeCp932(std::u16string_view text, std::string& out) {
  const char16_t* s = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const size_t run = ascii::AsciiPrefix(s + i, n - i);
    ascii::NarrowAscii(s + i, run, out);
    i += run;
    size_t j = i;
    while (j < n && s[j] >= 0x80) ++j;
    if (j == i) continue;
    // At most two bytes a unit; every unit on its own, surrogates included, so each half
    // of a pair is one "?".
    const size_t old = out.size();
    out.resize(old + 2 * (j - i));
    char* const begin = out.data() + old;
    char* d = begin;
    for (; i < j; ++i) {
      const char16_t c = s[i];
      const uint16_t v = cp932::kEncodeRows[cp932::kEncodePage[c >> 8]][c & 0xFF];
      if (v >= 0x100) *d++ = static_cast<char>(v >> 8);
      *d++ = static_cast<char>(v & 0xFF);
    }
    out.resize(old + static_cast<size_t>(d - begin));
  }
}

}  // namespace platform
