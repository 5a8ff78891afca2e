// The answer compared with the selection: what the host will delete, draw and change.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <tz37/exchange/ZarAnswer.h>
#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/util/MyFunc.h>
#include "exchange/ZarAnswerKeys.h"
#include "exchange/ZarRules.h"

using namespace tz37;

namespace zar {

namespace {

// The leading space keeps neighbouring values apart in a key: 1 and 23 must not look like 12 and
// 3.
void AppendValue(std::u16string& s, double v) {
  s += u' ';
  AppendFloatStr(s, v);
}
void AppendValue(std::u16string& s, int32_t v) {
  s += u' ';
  AppendIntStr(s, v);
}
void AppendValue(std::u16string& s, const std::u16string& v) { s += u" \"" + v; }

// The pen of an entity by name, as far as its kind carries one.
std::vector<std::pair<std::u16string, std::u16string>> Pen(const TJGdata& j, int32_t i) {
  // Gives name and value pairs that Summarize compares by name. Which names appear depends on the
  // record type, settled at compile time; the solids are recognised by their Color member.
  std::vector<std::pair<std::u16string, std::u16string>> p;
  VisitEntity(j, i, [&](EntKind k, const auto& r) {
    using R = std::remove_cvref_t<decltype(r)>;
    const TZarEntAttr& a = r.att;
    p.emplace_back(u"layer", IntStr(a.LGrp) + u"-" + IntStr(a.Lay));
    if constexpr (requires { r.Color; }) {
      // With colour 10 the number alone says nothing, so the RGB value is shown: two solids that
      // differ just in RGB count as changed.
      p.emplace_back(u"colour", a.Col == 10 ? u"rgb " + IntStr(r.Color) : IntStr(a.Col));
    } else if constexpr (std::is_same_v<R, TZarEntDim>) {
      p.emplace_back(u"colour", IntStr(r.lin.att.Col));
      p.emplace_back(u"line type", IntStr(r.lin.att.Ltp));
      p.emplace_back(u"text colour", IntStr(r.txt.att.Col));
    } else {
      p.emplace_back(k == EntKind::Text ? u"text colour" : u"colour", IntStr(a.Col));
      if constexpr (std::is_same_v<R, TZarEntLine> || std::is_same_v<R, TZarEntCircle> ||
                    std::is_same_v<R, TZarEntArc>)
        p.emplace_back(u"line type", IntStr(a.Ltp));
    }
    // Depends on this model's own WidF. If one side lists no width, Summarize finds no partner for
    // the name and reports no change.
    if (j.WidF && k != EntKind::Text) p.emplace_back(u"width", IntStr(a.Wid));
    p.emplace_back(u"z bits", IntStr(AttrBits(a.Attr)));
    if constexpr (std::is_same_v<R, TZarEntText>) {
      p.emplace_back(u"text kind", IntStr(r.cn));
      p.emplace_back(u"font", r.fo);
    }
  });
  return p;
}

}  // namespace

// The entity's kind and the values of its command as the answer writes them: equal keys
// draw the same thing, whatever the pen.
std::u16string GeometryKey(const TJGdata& j, int32_t i) {
  std::u16string key;
  VisitEntity(j, i, [&](EntKind k, const auto& r) {
    using R = std::remove_cvref_t<decltype(r)>;
    // The kind leads the key, so that records of different kinds with the same numbers stay apart.
    // A line's key is its kind number followed by its values, separated by spaces.
    AppendIntStr(key, KindNo(k));
    if constexpr (std::is_same_v<R, TZarEntBlk>) {
      AppendValue(key, r.px);
      AppendValue(key, r.py);
    } else {
      std::apply([&](const auto&... v) { (AppendValue(key, Get(r, v)), ...); },
                 RecordFields<R>::values);
    }
  });
  return key;
}

bool Drawable(const TJGdata& j, int32_t i) {
  // Stays false for a block insertion, as no branch below sets it.
  bool ok = false;
  VisitEntity(j, i, [&](EntKind k, const auto& r) {
    SwitchKind(k, [&](auto tag) {
      constexpr EntKind K = decltype(tag)::kind;
      if constexpr (K != EntKind::Block) {
        // SwitchKind turns the runtime kind into a compile-time one, so this body is compiled for
        // kinds that do not fit the type of r; the type test keeps SendableRecord from being built
        // for those.
        if constexpr (std::is_same_v<RecordOf<K>, std::remove_cvref_t<decltype(r)>>)
          ok = SendableRecord<K>(r);
      }
    });
  });
  return ok;
}


// Pairs the answer's entities with selected ones of equal geometry, then compares the pens of each
// pair. What is left unpaired on the answer's side is new, and on the selection's side lost if the
// host deletes the selection.
AnswerSummary Summarize(const TJGdata& selection, const TJGdata& answer, const AnswerInfo& info) {
  AnswerSummary s;
  s.replaces = info.replaces;
  s.nothing = info.nothing;
  s.selected = selection.EntN;
  s.deleted = info.replaces ? selection.EntN : 0;
  // A multimap, because the selection may hold the same geometry twice. Each match uses up one
  // entry: two equal lines selected and three drawn give two matches and one added.
  std::multimap<std::u16string, int32_t> open;  // selected entities not matched yet
  for (int32_t i = 0; i < selection.EntN; ++i) open.emplace(GeometryKey(selection, i), i);
  std::map<std::u16string, int32_t> changes;
  for (int32_t i = 0; i < answer.EntN; ++i) {
    if (!Drawable(answer, i)) continue;
    ++s.drawn;
    const auto it = open.find(GeometryKey(answer, i));
    if (it == open.end()) {
      ++s.added;
      continue;
    }
    const auto before = Pen(selection, it->second);
    const auto after = Pen(answer, i);
    // Erased after its index has been used for the pen, since the iterator is invalid from here
    // on.
    open.erase(it);
    bool changed = false;
    for (const auto& [name, value] : after) {
      for (const auto& [name0, value0] : before) {
        if (name0 != name || value0 == value) continue;
        changed = true;
        // Counts per attribute, while the entity counts once in s.changed: a line with a new
        // colour and a new layer adds to two entries here.
        ++changes[name + u" " + value0 + u" -> " + value];
      }
    }
    changed ? ++s.changed : ++s.unchanged;
  }
  for (const auto& [text, n] : changes) s.changes.push_back(text + u": " + IntStr(n));
  if (info.replaces) {
    for (const auto& [key, i] : open) {
      // Blocks are sorted out first, because Drawable is false for them too and they would be
      // counted as degenerate.
      if (selection.EntNo[static_cast<size_t>(i)].yn == KindNo(EntKind::Block))
        ++s.lostBlocks;
      else if (!Drawable(selection, i))
        ++s.lostDegenerate;
      else
        ++s.lostLeftOut;
    }
  }
  return s;
}

std::vector<std::u16string> SummaryLines(const AnswerSummary& s) {
  std::vector<std::u16string> out;
  // An answer that says "hq" and yet draws something falls through to the full report.
  if (s.nothing && s.drawn == 0) {
    out.push_back(u"\"hq\": the host changes nothing; the " + IntStr(s.selected) +
                  u" selected entities stay as they are");
    return out;
  }
  if (s.replaces)
    out.push_back(u"\"hd\": the host deletes the " + IntStr(s.deleted) +
                  u" selected entities and draws the answer's in their place");
  else
    out.push_back(u"no \"hd\": the " + IntStr(s.selected) +
                  u" selected entities stay, and the answer's are drawn besides them");
  out.push_back(u"drawn: " + IntStr(s.drawn) + u" (" + IntStr(s.unchanged) + u" as selected, " +
                IntStr(s.changed) + u" with other attributes, " + IntStr(s.added) +
                u" of new geometry)");
  for (const auto& c : s.changes) out.push_back(u"  " + c);
  if (s.replaces) {
    // With "hd", this and the matched entities (unchanged plus changed) add up to the number
    // selected.
    const int32_t lost = s.lostBlocks + s.lostDegenerate + s.lostLeftOut;
    out.push_back(u"selected entities that do not come back: " + IntStr(lost));
    if (s.lostBlocks) out.push_back(u"  block insertions (no command draws them): " + IntStr(s.lostBlocks));
    if (s.lostDegenerate)
      out.push_back(u"  degenerate (no command can draw them): " + IntStr(s.lostDegenerate));
    if (s.lostLeftOut)
      out.push_back(u"  left out or moved by the tool: " + IntStr(s.lostLeftOut));
  } else if (s.unchanged + s.changed > 0) {
    out.push_back(u"drawn over a selected entity of the same geometry: " +
                  IntStr(s.unchanged + s.changed) + u" (without \"hd\" both stay)");
  }
  return out;
}

}  // namespace zar
