// relayer: puts the selected entities of one layer on another.
//
//   relayer FROM TO [FILE]
//
// FROM and TO name a layer as the host does, layer group and layer in hexadecimal joined
// by "-": "0-3", "2-A". Rewrites FILE (default: ZAR_TEMP.TXT beside this program) with "hd"
// and every selected entity, those on FROM now on TO, sent as S_EntAllp sends the model.
// The layer is changed in the stored records themselves, which every send then uses. A
// selection with nothing on FROM is left as it is; one with block insertions is refused,
// as the library cannot send them back.
#include <cstdint>
#include <string>
#include <vector>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>

#include "ExchangeTool.h"

namespace {

struct Layer {
  int32_t group = 0, layer = 0;
};

int32_t HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// "G-L", one hexadecimal digit each.
bool ReadLayer(const std::u16string& s, Layer& l) {
  if (s.size() != 3 || s[1] != u'-') return false;
  l = {HexDigit(s[0]), HexDigit(s[2])};
  return l.group >= 0 && l.layer >= 0;
}

}  // namespace

int tool::Run(const std::vector<fs::path>& args) {
  tool::Tool t("relayer", "relayer FROM TO [FILE]  (layers as G-L in hexadecimal, e.g. 0-3 2-A)", 2);
  std::vector<std::u16string> values;
  if (const int exit = t.Arguments(args, values); exit >= 0) return exit;
  Layer from, to;
  if (!ReadLayer(values[0], from) || !ReadLayer(values[1], to))
    return t.Fail(tool::kBadArguments, "a layer is written G-L, group and layer 0 to F: 0-3, 2-A");

  TJGdata jg;
  if (const int exit = t.Read(jg); exit >= 0) return exit;
  // Editing in place: the records' fields are the tool's to change. A dimension's layer is
  // its own `att`, whatever its line and text hold.
  int32_t moved = 0;
  zar::ForEachEntity(jg, [&](auto& r) {
    if (r.att.LGrp != from.group || r.att.Lay != from.layer) return;
    r.att.LGrp = to.group;
    r.att.Lay = to.layer;
    ++moved;
  });
  if (moved == 0) return tool::kDone;  // nothing on FROM: the file stays
  if (const int exit = t.RefuseBlocks(jg); exit >= 0) return exit;

  return t.Replace(jg, [](int32_t) { return true; });
}
