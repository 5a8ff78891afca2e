// Dumps what the system's code page 932 conversions (MultiByteToWideChar and
// WideCharToMultiByte, flags 0, default character "?") give for every input that the
// native codec's tables hold. scripts/gen_cp932_tables.py turns the dump into the tables.
//
//   cp932dump OUTPUT
//
// The dump is text, one line per row of 256 entries; every entry is hex:
//   S          single bytes 00..FF (a lead byte alone: at the end of the data)
//   P LL       the lead byte LL followed by every byte 00..FF
//   E HH       the code units HH00..HHFF, one at a time; "*" marks the default character
//   D IN OUT   whole inputs (bytes) where a decoded character runs into the next
//   W IN OUT   whole inputs (code units) around surrogates
// A decoded entry is its code units joined by "+"; an encoded entry is its bytes.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT kCodePage = 932;

std::wstring Decode(const std::string& bytes) {
  wchar_t buf[64];
  const int n = MultiByteToWideChar(kCodePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                    buf, 64);
  return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string Encode(const std::wstring& units, bool& usedDefault) {
  char buf[64];
  BOOL used = FALSE;
  const int n = WideCharToMultiByte(kCodePage, 0, units.data(), static_cast<int>(units.size()),
                                    buf, 64, nullptr, &used);
  usedDefault = used != FALSE;
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string Units(const std::wstring& s) {
  std::string r;
  char b[8];
  for (size_t i = 0; i < s.size(); ++i) {
    snprintf(b, sizeof b, "%s%04X", i ? "+" : "", static_cast<unsigned>(s[i]));
    r += b;
  }
  return r.empty() ? "-" : r;
}

std::string Bytes(const std::string& s) {
  std::string r;
  char b[4];
  for (char c : s) {
    snprintf(b, sizeof b, "%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    r += b;
  }
  return r.empty() ? "-" : r;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: cp932dump OUTPUT\n");
    return 2;
  }
  FILE* f = _wfopen(argv[1], L"wb");
  if (!f) return 1;
  fprintf(f, "# code page 932 as MultiByteToWideChar and WideCharToMultiByte give it (flags 0)\n");

  fprintf(f, "S");
  for (int b = 0; b < 256; ++b) fprintf(f, " %s", Units(Decode(std::string(1, char(b)))).c_str());
  fprintf(f, "\n");

  for (int lead = 0; lead < 256; ++lead) {
    if (!IsDBCSLeadByteEx(kCodePage, static_cast<BYTE>(lead))) continue;
    fprintf(f, "P %02X", lead);
    for (int t = 0; t < 256; ++t) {
      const std::string in{char(lead), char(t)};
      fprintf(f, " %s", Units(Decode(in)).c_str());
    }
    fprintf(f, "\n");
  }

  for (int hi = 0; hi < 256; ++hi) {
    fprintf(f, "E %02X", hi);
    for (int lo = 0; lo < 256; ++lo) {
      bool used = false;
      const std::string out = Encode(std::wstring(1, wchar_t(hi << 8 | lo)), used);
      fprintf(f, " %s%s", Bytes(out).c_str(), used ? "*" : "");
    }
    fprintf(f, "\n");
  }

  // A lead byte takes whatever follows as its second byte: a NUL, a line break, another
  // lead byte; and one left at the very end stands alone.
  const std::vector<std::string> decodeCases = {
      std::string("\x81\x00" "a", 3), "\x81\r\n", "\x81\n" "ab\n", "ab\x90", "\x90\x90\x90",
      "\x90\x90\x90\x90", "\x81\xAD\x81\x40", "\xE0\x40\xA0", "\x80\x81\x80\xFD\xFE\xFF",
      "\x88\x9F\x5C\x95\x5C\\", "\xB1\xDF\x81", "\xFC\xFC\xFC"};
  for (const std::string& in : decodeCases)
    fprintf(f, "D %s %s\n", Bytes(in).c_str(), Units(Decode(in)).c_str());

  const std::vector<std::wstring> encodeCases = {
      L"\xD83D\xDE00", L"a\xD83D\xDE00" L"b", L"\xD83D", L"\xDE00", L"\xDE00\xD83D",
      L"\xD83D" L"a", L"a\xDBFF", L"\xD842\xDFB7\x91CE", L"\x00E9\x00C5\x301C\x2212\x2016\x2014"};
  for (const std::wstring& in : encodeCases) {
    bool used = false;
    const std::string out = Encode(in, used);
    std::string units;
    char b[8];
    for (wchar_t c : in) {
      snprintf(b, sizeof b, "%04X", static_cast<unsigned>(c));
      units += b;
    }
    fprintf(f, "W %s %s%s\n", units.c_str(), Bytes(out).c_str(), used ? "*" : "");
  }
  return fclose(f) == 0 ? 0 : 1;
}
