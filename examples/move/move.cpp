// move: moves the selection by (DX, DY).
//
//   move DX DY [FILE]
//
// Rewrites FILE (default: ZAR_TEMP.TXT beside this program) with "hd" and every selected
// entity moved by (DX, DY), sent as S_EntAllp sends the model, so that the host replaces
// the selection with the moved entities. A selection with block insertions is refused and
// the file left as the host wrote it: the library cannot send them back.
#include <cstdint>
#include <string>
#include <vector>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/util/MyFunc.h>

#include "ExchangeTool.h"

namespace {

// A number as the library reads one (tz37::ToFloat), strictly. ToFloat reads bad text as
// 0, so the text must first spell a number by ToFloat's own rules: leading spaces, at most
// one sign, digits with at most one full stop, an optional exponent, nothing after. A
// number with a digit other than 0 that still reads as 0 lies beyond a double: refused.
bool ReadNumber(const std::u16string& s, double& v) {
  const size_t n = s.size();
  size_t i = 0;
  auto digit = [&](size_t k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
  while (i < n && s[i] == u' ') ++i;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
  bool digits = false, nonzero = false, point = false;
  for (; i < n && (digit(i) || (s[i] == u'.' && !point)); ++i) {
    if (s[i] == u'.') {
      point = true;
    } else {
      digits = true;
      nonzero = nonzero || s[i] != u'0';
    }
  }
  if (!digits) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  if (i != n) return false;
  v = tz37::ToFloat(s);
  return v != 0 || !nonzero;
}

}  // namespace

int tool::Run(const std::vector<fs::path>& args) {
  tool::Tool t("move", "move DX DY [FILE]", 2);
  std::vector<std::u16string> values;
  if (const int exit = t.Arguments(args, values); exit >= 0) return exit;
  double d[2];
  for (int k = 0; k < 2; ++k) {
    if (!ReadNumber(values[static_cast<size_t>(k)], d[k]))
      return t.Fail(tool::kBadArguments, std::string(k == 0 ? "DX" : "DY") + " '" +
                                             tool::Shown(args[static_cast<size_t>(k) + 1]) +
                                             "' is not a number");
  }

  TJGdata jg;
  if (const int exit = t.Read(jg); exit >= 0) return exit;
  if (jg.EntN == 0) return tool::kDone;  // nothing selected: the file stays
  if (const int exit = t.RefuseBlocks(jg); exit >= 0) return exit;

  // Every position of every kind, each coordinate the double sum x + DX; directions,
  // radii, angles and the other values stay.
  zar::MoveEntities(jg, d[0], d[1]);
  return t.Replace(jg, [](int32_t) { return true; });
}
