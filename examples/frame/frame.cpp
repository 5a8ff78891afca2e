// frame: draws a rectangle around the selected lines, points and circles.
//
//   frame [--margin M] [FILE]
//
// Reads the selection from FILE (default: ZAR_TEMP.TXT beside this program), builds the
// four sides of the rectangle that encloses the selected lines, points and circles, M
// drawing units outside it (default 2), in the host's current layer, colour, line type
// and width, and writes them over FILE as host commands. No "hd" is sent, so the host
// adds the rectangle and keeps the selection as it is. Other kinds do not count towards
// the extent; with nothing to enclose, the file gets "hq" (nothing to do).
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarToolKit.h>
#include <tz37/util/MyFunc.h>

namespace kit = zar::kit;

namespace {

struct Extent {
  bool any = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  void Add(double x, double y) {
    if (!any) {
      x1 = x2 = x;
      y1 = y2 = y;
      any = true;
    }
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
};

// Walks the entity index, so that only what the host selected counts, once each.
Extent SelectionExtent(const TJGdata& jg) {
  Extent e;
  for (int32_t i = 0; i < jg.EntN; ++i) {
    const TZarEntNo& n = jg.EntNo[static_cast<size_t>(i)];
    const auto at = static_cast<size_t>(n.no);
    switch (static_cast<zar::EntKind>(n.yn)) {
      case zar::EntKind::Line: {
        const TZarEntLine& l = jg.EntLine[at];
        e.Add(l.x1, l.y1);
        e.Add(l.x2, l.y2);
        break;
      }
      case zar::EntKind::Point:
        e.Add(jg.EntPnt[at].px, jg.EntPnt[at].py);
        break;
      case zar::EntKind::Circle: {
        const TZarEntCircle& c = jg.EntCirc[at];
        e.Add(c.cx - c.cr, c.cy - c.cr);
        e.Add(c.cx + c.cr, c.cy + c.cr);
        break;
      }
      default:
        break;
    }
  }
  return e;
}

int Run(const std::vector<std::u16string>& args) {
  double margin = 2.0;
  std::u16string file;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string a = kit::Utf8(args[i]);
    if (a == "--margin") {
      if (++i == args.size()) return kit::Fail(kit::kBadArguments, "--margin needs a number of drawing units");
      const std::string m = kit::Utf8(args[i]);
      const char* end = m.data() + m.size();
      const auto [ptr, ec] = std::from_chars(m.data(), end, margin);
      if (ec != std::errc{} || ptr != end || !(margin >= 0 && margin <= 1e9))
        return kit::Fail(kit::kBadArguments, "bad margin '" + m + "': give a number from 0 up");
    } else if (!a.empty() && a[0] == '-') {
      return kit::Fail(kit::kBadArguments, "unknown option '" + a + "' (usage: frame [--margin M] [FILE])");
    } else if (!file.empty()) {
      return kit::Fail(kit::kBadArguments, "more than one file given (usage: frame [--margin M] [FILE])");
    } else {
      file = args[i];
    }
  }
  if (file.empty()) file = kit::ExchangeFilePath();
  const std::u16string& fn = file;

  if (!tz37::FileExist(fn)) return kit::Fail(kit::kFileError, "cannot read " + kit::Utf8(fn) + ": no such file");
  TJGdata sel;
  if (!sel.OpenTempFile(fn)) return kit::Fail(kit::kFileError, "cannot read " + kit::Utf8(fn));
  const Extent e = SelectionExtent(sel);

  // The new entities live in a model of their own: sending the selection's model would
  // send the selection again, and without "hd" the host would then hold it twice. The
  // new model answers in the selection's encoding and units ("bz") and leaves the host
  // on its current layer.
  TJGdata out;
  out.MojiCode = sel.MojiCode;
  out.Zusun = sel.Zusun;
  out.CurLGrp = sel.CurLGrp;
  out.CurLay = sel.CurLay;
  out.WidF = sel.WidF;
  if (e.any) {
    out.A_LGrp(sel.CurLGrp);
    out.A_Lay(sel.CurLay);
    out.A_Col(sel.CurCol, zar::kHostNumber);
    out.A_Ltp(sel.CurLtp, zar::kHostNumber);
    out.A_Wid(sel.CurWid);
    const double x1 = e.x1 - margin, y1 = e.y1 - margin;
    const double x2 = e.x2 + margin, y2 = e.y2 + margin;
    // A side of length 0 (a single point without margin) is left out by A_Line.
    out.A_Line(x1, y1, x2, y1);
    out.A_Line(x2, y1, x2, y2);
    out.A_Line(x2, y2, x1, y2);
    out.A_Line(x1, y2, x1, y1);
  }
  out.S_Init();
  // Nothing built: an empty buffer, which SaveTempFile writes as "hq".
  if (out.EntN > 0) out.S_EntAll();
  return kit::SaveAnswer(out, fn);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Run(zar::kit::Args(argc, argv)); }
#else
int main(int argc, char** argv) { return Run(zar::kit::Args(argc, argv)); }
#endif
