// The drawing model: construction, reset, release and registration of entities.
#include <algorithm>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarKindTable.h"
#include "exchange/ZarRanges.h"
#include "exchange/ZarStream.h"
#include <tz37/util/MyFunc.h>

namespace {

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
template <class T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// The entity index and lists, emptied and released. The counts go with their lists, so
// that a call made after all still finds every count within its list.
void ReleaseEntities(TJGdata& j) {
  j.EntN = 0;
  Release(j.EntNo);
  zar::ForEachKind([&j](const auto& kind) {
    j.*kind.count = 0;
    Release(j.*kind.list);
  });
}

}  // namespace

// RGB is zeroed here because DataInit, which can run again later, does not touch it.
TJGdata::TJGdata() : t_AbortCheck([] { return tz37::EscPressed(); }) {
  RGB.fill(0);
  DataInit();
}

void TJGdata::SetAbortCheck(std::function<bool()> check) { t_AbortCheck = std::move(check); }

// An empty function means no abort; the first test also keeps it from being called, which would
// throw.
bool TJGdata::AbortRequested() const { return t_AbortCheck && t_AbortCheck(); }

TJGdata::~TJGdata() { DataFree(); }

void TJGdata::DataInit() {
  // The working attributes start where the writer's reset puts them.
  S_Init();
  w_IPNo = 0;
  w_Attr = 0;
  w_CrvNo = 0;
  w_CrvFl = false;
  w_DimFl = false;
  a_CrvFl = false;

  MojiCode = false;
  r_Report = {};
  Jikukaku = 0.0;
  ZumenFile.clear();
  LGrpScale.fill(1.0);
  ZumenXsize = 1189.0;
  ZumenYsize = 841.0;
  // Every entry gets the default size first, then entry 0, the free size, is overwritten with an
  // empty one.
  for (auto& m : Mojisyu) m = TZarMojisyu{3.0, 3.0, 0.0, 2};
  Mojisyu[0] = TZarMojisyu{};
  // RGB is left alone: only the constructor clears it.
  Zusun = false;
  AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;
  CurLGrp = CurLay = 0;
  CurCol = CurLtp = 1;
  CurWid = 0;
  CurMjs = 1;
  CurMjsW = CurMjsH = 2.0;
  CurMjsD = 0.0;
  CurMjsC = 1;
  CurFont.clear();
  IPoints.assign(100, TZarIndPoint{});
  IPointN = 0;
  WidF = false;
  LGrpStat.assign(16, 0);
  LGrpName.assign(16, std::u16string());
  // 16 layer groups of 16 layers each make 256 entries.
  LayStat.assign(256, 0);
  LayName.assign(256, std::u16string());

  ReleaseEntities(*this);
  EntSunLine = TZarEntLine{};
  EntSunLine.att.Col = 1;
  EntSunLine.att.Ltp = 1;
  EntSunLine.x2 = 1.0;
  t_Stream.reset();
  t_MemN = 0;
  Release(t_Mem);
  t_AttrOpen = false;
  t_PLineN = 0;
  Release(t_PLine);
  aCol = aSCol = 0;
}

// Unlike DataInit, this leaves the layer and point tables empty, so DataInit must run before they
// are indexed again.
void TJGdata::DataFree() {
  Release(LGrpStat);
  Release(LGrpName);
  Release(LayStat);
  Release(LayName);
  Release(IPoints);
  ReleaseEntities(*this);
  t_Stream.reset();
  t_MemN = 0;
  t_AttrOpen = false;
  Release(t_Mem);
  t_PLineN = 0;
  Release(t_PLine);
}

// Discards the buffered lines and restarts an existing stream instead of destroying it; the
// entities and working attributes stay.
void TJGdata::StopZarGaibu() {
  if (t_Stream) t_Stream->Restart();
  t_AttrOpen = false;
  t_MemN = 0;
  Release(t_Mem);
}

void TJGdata::CopyEntAttr(TZarEntAttr& a1, TZarEntAttr a2) { a1 = a2; }

// The resize happens only when EntN passes a block boundary: entry 1 makes the size 1000, entry
// 1001 makes it 2000. This relies on EntN growing by one per call, and it makes EntNo.size()
// larger than the number of valid entries. The argument no is the record's 0-based place in its
// kind's list.
void TJGdata::AddEntNo(int32_t yn, int32_t no) {
  ++EntN;
  if (EntN % zar::kGrowthBlock == 1)
    EntNo.resize(static_cast<size_t>(EntN) + zar::kGrowthBlock - 1);
  EntNo[static_cast<size_t>(EntN) - 1] = TZarEntNo{yn, no};
}

void TJGdata::SetEntAttr(TZarEntAttr& att) {
  att.IPNo = w_IPNo;
  att.LGrp = w_LGrp;
  att.Lay = w_Lay;
  att.Col = w_Col;
  att.Ltp = w_Ltp;
  att.Wid = w_Wid;
  att.Attr = w_Attr;
}

// Must run after SetEntAttr, as in AppendEnt, because it replaces the colour set there with the
// text colour. Kinds 1 to 10 take size, spacing and colour from Mojisyu; any other kind takes the
// working values, so w_Mjs never indexes outside the table.
void TJGdata::SetTextAttr(TZarEntText& t) {
  t.cc = w_Mbs;
  t.cn = w_Mjs;
  if (zar::IsFixedTextKind(t.cn)) {
    const TZarMojisyu& m = Mojisyu[static_cast<size_t>(t.cn)];
    t.mw = m.MjsW;
    t.mh = m.MjsH;
    t.md = m.MjsD;
    t.att.Col = m.MjsC;
  } else {
    t.mw = w_MjsW;
    t.mh = w_MjsH;
    t.md = w_MjsD;
    t.att.Col = w_MjsC;
  }
  t.fo = w_Font;
}

void zar::MoveEntities(TJGdata& jg, double dx, double dy) {
  ForEachKind([&](const auto& row) {
    auto& list = jg.*row.list;
    // A negative count becomes 0 and a count beyond the list is cut to its size, so the spare
    // records of the last block are not moved.
    const size_t n = std::min(static_cast<size_t>(std::max(jg.*row.count, 0)), list.size());
    for (size_t k = 0; k < n; ++k) MoveRecord(list[k], dx, dy);
  });
}

namespace {

// The check and the lookup of EntityAt: the entry and its kind, then its place in the list.
template <zar::EntKind K, class J>
auto* Lookup(J& jg, int32_t i) {
  // The kind must match as well as the index, since e.no counts within one kind's list. A failed
  // check passes -1, for which RecordAt returns null.
  const bool named = i >= 0 && i < jg.EntN && static_cast<size_t>(i) < jg.EntNo.size() &&
                     jg.EntNo[static_cast<size_t>(i)].yn == zar::KindNo(K);
  return zar::RecordAt<K>(jg, named ? jg.EntNo[static_cast<size_t>(i)].no : -1);
}

}  // namespace

template <zar::EntKind K>
zar::RecordOf<K>* zar::EntityAt(TJGdata& jg, int32_t i) {
  return Lookup<K>(jg, i);
}

template <zar::EntKind K>
const zar::RecordOf<K>* zar::EntityAt(const TJGdata& jg, int32_t i) {
  return Lookup<K>(jg, i);
}

// The template bodies are visible only in this source file, so both the const and the non-const
// form are instantiated here for each kind in the list. Only K is used of the macro's parameters.
#define TZ37_ENTITY_AT(K, no, R, List, Count)                                          \
  template zar::RecordOf<zar::EntKind::K>* zar::EntityAt<zar::EntKind::K>(TJGdata&, int32_t); \
  template const zar::RecordOf<zar::EntKind::K>* zar::EntityAt<zar::EntKind::K>(const TJGdata&, int32_t);
TZ37_ENT_KINDS(TZ37_ENTITY_AT)
#undef TZ37_ENTITY_AT
#undef TZ37_ENTITY_AT
