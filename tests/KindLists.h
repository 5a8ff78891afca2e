#pragma once
// The list and count of every kind, written out by name: the tests' own statement of where
// each kind is stored, independent of the library's kind table, so that a table with two
// lists swapped fails the tests instead of agreeing with itself.
#include <cstdint>
#include <utility>
#include <vector>

#include <tz37/exchange/ZarEntities.h>

namespace tztest {

template <zar::EntKind K>
auto ListOf(TJGdata& j) {
  using enum zar::EntKind;
  using R = zar::RecordOf<K>;
  auto pick = [](std::vector<R>& list, int32_t& count) {
    return std::pair<std::vector<R>&, int32_t&>(list, count);
  };
  if constexpr (K == Line) return pick(j.EntLine, j.EntLineN);
  if constexpr (K == Circle) return pick(j.EntCirc, j.EntCircN);
  if constexpr (K == Arc) return pick(j.EntArc, j.EntArcN);
  if constexpr (K == Text) return pick(j.EntText, j.EntTextN);
  if constexpr (K == Point) return pick(j.EntPnt, j.EntPntN);
  if constexpr (K == Mark) return pick(j.EntMark, j.EntMarkN);
  if constexpr (K == Dim) return pick(j.EntDim, j.EntDimN);
  if constexpr (K == Block) return pick(j.EntBlk, j.EntBlkN);
  if constexpr (K == Solid2) return pick(j.EntSld2, j.EntSld2N);
  if constexpr (K == Solid3) return pick(j.EntSld3, j.EntSld3N);
  if constexpr (K == Solid4) return pick(j.EntSld4, j.EntSld4N);
  if constexpr (K == SolidC) return pick(j.EntSldC, j.EntSldCN);
  if constexpr (K == SolidE) return pick(j.EntSldE, j.EntSldEN);
  if constexpr (K == SolidO) return pick(j.EntSldO, j.EntSldON);
  if constexpr (K == SolidG) return pick(j.EntSldG, j.EntSldGN);
}

}  // namespace tztest
