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
#include <optional>
#include <string>
#include <vector>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarToolKit.h>

namespace kit = zar::kit;

namespace {

int Run(const std::vector<std::u16string>& args) {
  kit::Tool t("relayer FROM TO [FILE]  (layers as G-L in hexadecimal, e.g. 0-3 2-A)", 2);
  std::vector<std::u16string> values;
  if (const int exit = t.Arguments(args, values); exit >= 0) return exit;
  const std::optional<kit::Layer> from = kit::ParseLayer(values[0]);
  const std::optional<kit::Layer> to = kit::ParseLayer(values[1]);
  if (!from || !to)
    return kit::Fail(kit::kBadArguments, "a layer is written G-L, group and layer 0 to F: 0-3, 2-A");

  TJGdata jg;
  if (const int exit = t.Read(jg); exit >= 0) return exit;
  // Editing in place: the records' fields are the tool's to change. A dimension's layer is
  // its own `att`, whatever its line and text hold.
  int32_t moved = 0;
  zar::ForEachEntity(jg, [&](auto& r) {
    if (r.att.LGrp != from->group || r.att.Lay != from->layer) return;
    r.att.LGrp = to->group;
    r.att.Lay = to->layer;
    ++moved;
  });
  if (moved == 0) return kit::kDone;  // nothing on FROM: the file stays
  if (const int exit = t.RefuseBlocks(jg); exit >= 0) return exit;

  return t.Replace(jg, [](int32_t) { return true; });
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Run(zar::kit::Args(argc, argv)); }
#else
int main(int argc, char** argv) { return Run(zar::kit::Args(argc, argv)); }
#endif
