// recolour: tz37's line-colour change without the dialog.
//
//   recolour [--index N] [FILE]
//
// Rewrites FILE (default: ZAR_TEMP.TXT beside this program) with the host commands that
// tz37.exe writes when OK is pressed on list entry N (default 0): every selected entity
// but block insertions redrawn in that colour after "hd". The bytes, their encoding and
// what happens when the file cannot be written are those of tz37.exe; tz37.dat is not
// touched.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarRecolour.h>
#include <tz37/exchange/ZarToolKit.h>
#include <tz37/util/MyFunc.h>

namespace kit = zar::kit;

namespace {

constexpr int32_t kLastIndex = 265;  // SXF-256

// -1 (no entry selected, as tz37 passes it) to 265, written in decimal and nothing else.
bool ParseIndex(const std::string& s, int32_t& index) {
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, index);
  return ec == std::errc{} && ptr == end && index >= -1 && index <= kLastIndex;
}

int Run(const std::vector<std::u16string>& args) {
  int32_t index = 0;
  std::u16string file;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string a = kit::Utf8(args[i]);
    if (a == "--help" || a == "-h") {
      std::printf("usage: recolour [--index N] [FILE]\n"
                  "  N: the colour list's entry, 0 current colour, 1-9 line colours 1-9,\n"
                  "     10-265 SXF-1 to SXF-256 (default 0)\n"
                  "  FILE: the exchange file (default: ZAR_TEMP.TXT beside recolour)\n");
      return 0;
    }
    if (a == "--index") {
      if (++i == args.size()) return kit::Fail(kit::kBadArguments, "--index needs a number from -1 to 265");
      if (!ParseIndex(kit::Utf8(args[i]), index))
        return kit::Fail(kit::kBadArguments,
                         "bad index '" + kit::Utf8(args[i]) + "': give a number from -1 to 265");
    } else if (!a.empty() && a[0] == '-') {
      return kit::Fail(kit::kBadArguments, "unknown option '" + a + "' (usage: recolour [--index N] [FILE])");
    } else if (!file.empty()) {
      return kit::Fail(kit::kBadArguments, "more than one file given (usage: recolour [--index N] [FILE])");
    } else {
      file = args[i];
    }
  }
  if (file.empty()) file = kit::ExchangeFilePath();
  const std::u16string& fn = file;

  // tz37.exe takes a missing file for an empty selection, as the host never starts it
  // without one; from a command line a missing file is a mistake.
  if (!tz37::FileExist(fn)) return kit::Fail(kit::kFileError, "cannot read " + kit::Utf8(fn) + ": no such file");
  TJGdata jg;
  if (!jg.OpenTempFile(fn)) return kit::Fail(kit::kFileError, "cannot read " + kit::Utf8(fn));
  jg.S_Init();
  jg.StreamTempFile(fn);  // the lines go straight to the file (else to the buffer)

  // Escape held down abandons the work as in tz37.exe: no "hd" and no entity is written.
  bool interrupted = false;
  zar::RecolourAll(jg, index, [&](int32_t, int32_t) {
    interrupted = tz37::EscPressed();
    return interrupted;
  });
  // On failure SaveTempFile deletes the file where it can, so that the host finds no
  // stale records.
  return kit::SaveAnswer(jg, fn, !interrupted);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Run(zar::kit::Args(argc, argv)); }
#else
int main(int argc, char** argv) { return Run(zar::kit::Args(argc, argv)); }
#endif
