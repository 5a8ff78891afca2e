// move: moves the selection by (DX, DY).
//
//   move DX DY [FILE]
//
// Rewrites FILE (default: ZAR_TEMP.TXT beside this program) with "hd" and every selected
// entity moved by (DX, DY), sent as S_EntAllp sends the model, so that the host replaces
// the selection with the moved entities. A selection with block insertions is refused and
// the file left as the host wrote it: the library cannot send them back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarToolKit.h>

namespace kit = zar::kit;

namespace {

// A number as the library reads one, strictly (kit::ParseNumber); leading spaces, which
// the library's reader passes over, are passed over here too.
std::optional<double> ReadNumber(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  return kit::ParseNumber(s);
}

int Run(const std::vector<std::u16string>& args) {
  kit::Tool t("move DX DY [FILE]", 2);
  std::vector<std::u16string> values;
  if (const int exit = t.Arguments(args, values); exit >= 0) return exit;
  double d[2];
  for (size_t k = 0; k < 2; ++k) {
    const std::optional<double> v = ReadNumber(values[k]);
    if (!v)
      return kit::Fail(kit::kBadArguments, std::string(k == 0 ? "DX" : "DY") + " '" +
                                               kit::Utf8(values[k]) + "' is not a number");
    d[k] = *v;
  }

  TJGdata jg;
  if (const int exit = t.Read(jg); exit >= 0) return exit;
  if (jg.EntN == 0) return kit::kDone;  // nothing selected: the file stays
  if (const int exit = t.RefuseBlocks(jg); exit >= 0) return exit;

  // Every position of every kind, each coordinate the double sum x + DX; directions,
  // radii, angles and the other values stay.
  zar::MoveEntities(jg, d[0], d[1]);
  return t.Replace(jg, [](int32_t) { return true; });
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Run(zar::kit::Args(argc, argv)); }
#else
int main(int argc, char** argv) { return Run(zar::kit::Args(argc, argv)); }
#endif
