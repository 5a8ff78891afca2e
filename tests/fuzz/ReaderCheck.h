#pragma once
// Consistency of a model after a read, whatever the input was: the entity index names
// every entity once, lists grow in blocks of 1000, the fixed tables keep their sizes and
// every stored value lies where the reader can put it. Returns "" or the first fault.
#include <array>
#include <cstdint>
#include <string>

#include "ZarProbe.h"
#include "exchange/ZarGaibu.h"
#include "exchange/ZarKinds.h"

namespace tztest {

inline std::string CheckReadModel(TJGdata& j) {
  TJGdataProbe p{j};
  auto blockOk = [](size_t size, int32_t count) {
    if (count < 0) return false;
    const size_t want = (static_cast<size_t>(count) + 999) / 1000 * 1000;
    return size == want;
  };
  if (!blockOk(j.EntNo.size(), j.EntN)) return "EntNo length " + std::to_string(j.EntNo.size());
  std::array<int32_t, 16> seen{};
  for (int32_t i = 0; i < j.EntN; ++i) {
    const TZarEntNo& e = j.EntNo[static_cast<size_t>(i)];
    if (e.yn < 1 || e.yn > 15) return "kind " + std::to_string(e.yn) + " at " + std::to_string(i);
    if (e.no != seen[static_cast<size_t>(e.yn)]++) return "index entry " + std::to_string(i);
  }
  std::string fault;
  zar::ForEachKind([&](const auto& kind) {
    if (!fault.empty()) return;
    if (!blockOk((j.*kind.list).size(), j.*kind.count))
      fault = "list length of kind " + std::to_string(kind.number);
    else if (seen[static_cast<size_t>(kind.number)] != j.*kind.count)
      fault = "count of kind " + std::to_string(kind.number);
  });
  if (!fault.empty()) return fault;
  for (int32_t i = 0; i < j.EntLineN; ++i) {
    const int32_t c = j.EntLine[static_cast<size_t>(i)].CrvNo;
    if (c < 0 || c > p.w_CrvNo()) return "polyline number " + std::to_string(c);
  }
  for (int32_t i = 0; i < j.EntTextN; ++i) {
    const TZarEntText& t = j.EntText[static_cast<size_t>(i)];
    if (t.no < 0 || t.no > 9 || t.cc < 0 || t.cc > 8) return "text " + std::to_string(i);
  }
  for (int32_t i = 0; i < j.EntDimN; ++i) {
    const TZarEntDim& d = j.EntDim[static_cast<size_t>(i)];
    if (d.lin.CrvNo != 0 || d.txt.no != 2) return "dimension " + std::to_string(i);
  }
  if (j.LGrpStat.size() != 16 || j.LGrpName.size() != 16 || j.LayStat.size() != 256 ||
      j.LayName.size() != 256 || j.IPoints.size() != 100)
    return "table sizes";
  if (j.IPoints[0].flg) return "indicated point 0";
  for (const TZarIndPoint& ip : j.IPoints)
    if (ip.sta < 0 || ip.sta > 4) return "indicated point mark";
  if (!(j.CurLGrp >= 0 && j.CurLGrp <= 15 && j.CurLay >= 0 && j.CurLay <= 15)) return "Cur layer";
  if (!(p.w_LGrp() >= 0 && p.w_LGrp() <= 15 && p.w_Lay() >= 0 && p.w_Lay() <= 15))
    return "working layer";
  if (p.w_Mbs() < 0 || p.w_Mbs() > 8) return "working cc";
  return "";
}

}  // namespace tztest
