// delete-texts: deletes the texts of the selection and keeps everything else.
//
//   delete-texts [FILE]
//
// Rewrites FILE (default: ZAR_TEMP.TXT beside this program) with "hd" and every selected
// entity but the texts, sent as S_EntAllp sends a model whose index holds only those: the
// host replaces the selection with what is sent, so the texts are gone. Dimensions keep
// their text, which is part of the dimension. A selection without a text is left as it
// is; one with block insertions is refused, as the library cannot send them back.
#include <cstdint>
#include <string>
#include <vector>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarToolKit.h>

namespace kit = zar::kit;

namespace {

int Run(const std::vector<std::u16string>& args) {
  kit::Tool t("delete-texts [FILE]", 0);
  std::vector<std::u16string> values;
  if (const int exit = t.Arguments(args, values); exit >= 0) return exit;

  TJGdata jg;
  if (const int exit = t.Read(jg); exit >= 0) return exit;
  if (jg.EntTextN == 0) return kit::kDone;  // nothing to delete: the file stays
  if (const int exit = t.RefuseBlocks(jg); exit >= 0) return exit;

  return t.Replace(jg, [&](int32_t i) { return !zar::EntityAt<zar::EntKind::Text>(jg, i); });
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Run(zar::kit::Args(argc, argv)); }
#else
int main(int argc, char** argv) { return Run(zar::kit::Args(argc, argv)); }
#endif
