#pragma once
// S_EntAllp as its plain walk, to hold the linear implementation against: the reference
// for the re-emission tests and the benchmark.
#include <array>
#include <cstdint>

#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarReEmit.h"
#include <tz37/util/MyFunc.h>

namespace tztest {

using namespace tz37;

// S_EntAllp as the plain walk: the whole index once per polyline number up to the highest,
// and a forward search for every segment's successor.
inline void ReferenceEntAllp(TJGdata& jg, const std::array<int32_t, 8>& a) {
  zar::WalkPolicy policy;
  policy.over = {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]};
  zar::EntityWalk w(jg, policy, zar::ModelIndex(jg));
  if (jg.Zusun) jg.SendMem(u"bz");
  int32_t state = 0;
  int32_t highest = 0;
  bool aborted = false;
  auto lineOf = [&](int32_t i) -> const TZarEntLine* {
    const TZarEntNo& e = jg.EntNo[static_cast<size_t>(i)];
    return e.yn == 1 ? &jg.EntLine[static_cast<size_t>(e.no)] : nullptr;
  };
  for (int32_t i = 0; i < jg.EntN; ++i) {
    if (i % 100 == 0 && EscPressed()) {
      aborted = true;
      break;
    }
    const TZarEntNo& e = jg.EntNo[static_cast<size_t>(i)];
    if (const TZarEntLine* l = lineOf(i)) {
      if (l->CrvNo > 0) {
        if (l->CrvNo > highest) highest = l->CrvNo;
      } else {
        w.Line(e.no, i, state);
      }
    } else {
      w.Entity(e.yn, e.no);
    }
  }
  if (!aborted && highest > 0) {
    for (int64_t crv = 1; crv <= highest; ++crv) {
      if (EscPressed()) {
        aborted = true;
        break;
      }
      state = 0;
      for (int32_t i = 0; i < jg.EntN; ++i) {
        const TZarEntLine* l = lineOf(i);
        if (!l || l->CrvNo != crv) continue;
        int32_t pos = jg.EntN + 1;
        for (int32_t k = i + 1; k < jg.EntN; ++k) {
          const TZarEntLine* n = lineOf(k);
          if (n && n->CrvNo == crv) {
            pos = k - 1;
            break;
          }
        }
        w.Line(jg.EntNo[static_cast<size_t>(i)].no, pos, state);
      }
    }
  }
  if (aborted) jg.StopZarGaibu();
  jg.S_LGrp(jg.CurLGrp);
  jg.S_Lay(jg.CurLay);
}

}  // namespace tztest
