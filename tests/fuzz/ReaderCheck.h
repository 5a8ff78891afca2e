#pragma once
// Consistency of a model after a read, whatever the input was: the entity index names
// every entity once, lists grow in blocks of 1000, the fixed tables keep their sizes and
// every stored value lies where the reader can put it. Returns "" or the first fault.
#include <cstdint>
#include <string>

#include "ZarProbe.h"
#include "fuzz/ModelCheck.h"
#include <tz37/exchange/ZarGaibu.h>

namespace tztest {

inline std::string CheckReadModel(TJGdata& j) {
  TJGdataProbe p{j};
  const std::string index = CheckEntityIndex(j, true);
  if (!index.empty()) return index;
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
