// What the sends leave out: the entity commands' own rule, entry by entry.
#include <tz37/exchange/ZarEntities.h>

#include "exchange/ZarKindTable.h"
#include "exchange/ZarRules.h"

namespace zar {

namespace {

enum class Fate { Unnamed, Block, Degenerate, Sent };

// The record the entry names, then the rule that the entity commands apply
// (SendableRecord) and their refusal of numbers that are not finite.
Fate FateOf(const TJGdata& jg, int32_t i) {
  if (i < 0 || i >= jg.EntN || static_cast<size_t>(i) >= jg.EntNo.size()) return Fate::Unnamed;
  const TZarEntNo& e = jg.EntNo[static_cast<size_t>(i)];
  Fate fate = Fate::Unnamed;
  SwitchKind(static_cast<EntKind>(e.yn), [&](auto tag) {
    constexpr EntKind K = decltype(tag)::kind;
    const auto* r = RecordAt<K>(jg, e.no);
    if (!r) return;
    if constexpr (K == EntKind::Block) {
      fate = Fate::Block;
    } else {
      fate = SendableRecord<K>(*r) && FiniteValues(*r) ? Fate::Sent : Fate::Degenerate;
    }
  });
  return fate;
}

}  // namespace

bool CanSend(const TJGdata& jg, int32_t i) { return FateOf(jg, i) == Fate::Sent; }

LeftOut CountLeftOut(const TJGdata& jg) { return CountLeftOut(jg, {}); }

LeftOut CountLeftOut(const TJGdata& jg, const std::function<bool(int32_t i)>& keep) {
  LeftOut c;
  for (int32_t i = 0; i < jg.EntN; ++i) {
    if (keep && !keep(i)) continue;
    switch (FateOf(jg, i)) {
      case Fate::Unnamed: ++c.unnamed; break;
      case Fate::Block: ++c.blocks; break;
      case Fate::Degenerate:
        ++c.degenerate[static_cast<size_t>(jg.EntNo[static_cast<size_t>(i)].yn)];
        ++c.degenerateTotal;
        break;
      case Fate::Sent: break;
    }
  }
  c.total = c.blocks + c.degenerateTotal + c.unnamed;
  return c;
}

}  // namespace zar
