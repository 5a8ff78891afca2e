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
#include <filesystem>
#include <string>
#include <vector>

#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarRecolour.h>
#include <tz37/util/MyFunc.h>

#include "ExchangeTool.h"

namespace {

constexpr int32_t kLastIndex = 265;  // SXF-256

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "recolour: %s\n", message.c_str());
  return code;
}

// -1 (no entry selected, as tz37 passes it) to 265, written in decimal and nothing else.
bool ParseIndex(const std::string& s, int32_t& index) {
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, index);
  return ec == std::errc{} && ptr == end && index >= -1 && index <= kLastIndex;
}

}  // namespace

int tool::Run(const std::vector<fs::path>& args) {
  int32_t index = 0;
  fs::path file;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string a = Shown(args[i]);
    if (a == "--help" || a == "-h") {
      std::printf("usage: recolour [--index N] [FILE]\n"
                  "  N: the colour list's entry, 0 current colour, 1-9 line colours 1-9,\n"
                  "     10-265 SXF-1 to SXF-256 (default 0)\n"
                  "  FILE: the exchange file (default: ZAR_TEMP.TXT beside recolour)\n");
      return 0;
    }
    if (a == "--index") {
      if (++i == args.size()) return Fail(2, "--index needs a number from -1 to 265");
      if (!ParseIndex(Shown(args[i]), index))
        return Fail(2, "bad index '" + Shown(args[i]) + "': give a number from -1 to 265");
    } else if (!a.empty() && a[0] == '-') {
      return Fail(2, "unknown option '" + a + "' (usage: recolour [--index N] [FILE])");
    } else if (!file.empty()) {
      return Fail(2, "more than one file given (usage: recolour [--index N] [FILE])");
    } else {
      file = args[i];
    }
  }
  if (file.empty()) file = ExeFolder() / "ZAR_TEMP.TXT";
  const std::u16string fn = file.u16string();

  // tz37.exe takes a missing file for an empty selection, as the host never starts it
  // without one; from a command line a missing file is a mistake.
  if (!tz37::FileExist(fn)) return Fail(1, "cannot read " + Shown(file) + ": no such file");
  TJGdata jg;
  if (!jg.OpenTempFile(fn)) return Fail(1, "cannot read " + Shown(file));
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
  if (!jg.SaveTempFile(fn))
    return Fail(1, "cannot write " + Shown(file) +
                       (tz37::FileExist(fn) ? " (left as it was)" : " (removed)"));
  if (interrupted) return Fail(3, "interrupted with Escape: no entity was written");
  return 0;
}
