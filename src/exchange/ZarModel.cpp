// The drawing model: construction, reset, release and registration of entities.
#include "exchange/ZarGaibu.h"

namespace {

template <class T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

TJGdata::TJGdata() {
  RGB.fill(0);
  DataInit();
}

TJGdata::~TJGdata() { DataFree(); }

void TJGdata::DataInit() {
  // The working attributes start where the writer's reset puts them.
  S_Init();
  w_IPNo = 0;
  w_Attr = 0;
  w_CrvNo = 0;
  w_CrvFl = false;
  w_DimFl = false;

  MojiCode = false;
  Jikukaku = 0.0;
  ZumenFile.clear();
  LGrpScale.fill(1.0);
  ZumenXsize = 1189.0;
  ZumenYsize = 841.0;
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
  LayStat.assign(256, 0);
  LayName.assign(256, std::u16string());

  EntN = 0;
  Release(EntNo);
  EntLineN = 0;
  Release(EntLine);
  EntSunLine = TZarEntLine{};
  EntSunLine.att.Col = 1;
  EntSunLine.att.Ltp = 1;
  EntSunLine.x2 = 1.0;
  EntCircN = 0;
  Release(EntCirc);
  EntArcN = 0;
  Release(EntArc);
  EntTextN = 0;
  Release(EntText);
  EntPntN = 0;
  Release(EntPnt);
  EntMarkN = 0;
  Release(EntMark);
  EntDimN = 0;
  Release(EntDim);
  EntBlkN = 0;
  Release(EntBlk);
  EntSld2N = 0;
  Release(EntSld2);
  EntSld3N = 0;
  Release(EntSld3);
  EntSld4N = 0;
  Release(EntSld4);
  EntSldCN = 0;
  Release(EntSldC);
  EntSldEN = 0;
  Release(EntSldE);
  EntSldON = 0;
  Release(EntSldO);
  EntSldGN = 0;
  Release(EntSldG);
  t_MemN = 0;
  Release(t_Mem);
  t_AttrOpen = false;
  t_PLineN = 0;
  Release(t_PLine);
  aCol = aSCol = 0;
}

void TJGdata::DataFree() {
  // The counts go with their lists, so that a call made after all still finds every
  // count within its list.
  EntN = 0;
  EntLineN = EntCircN = EntArcN = EntTextN = EntPntN = EntMarkN = EntDimN = EntBlkN = 0;
  EntSld2N = EntSld3N = EntSld4N = EntSldCN = EntSldEN = EntSldON = EntSldGN = 0;
  t_MemN = 0;
  t_AttrOpen = false;
  t_PLineN = 0;
  Release(LGrpStat);
  Release(LGrpName);
  Release(LayStat);
  Release(LayName);
  Release(IPoints);
  Release(EntNo);
  Release(EntLine);
  Release(EntCirc);
  Release(EntArc);
  Release(EntText);
  Release(EntPnt);
  Release(EntMark);
  Release(EntDim);
  Release(EntBlk);
  Release(EntSld2);
  Release(EntSld3);
  Release(EntSld4);
  Release(EntSldC);
  Release(EntSldE);
  Release(EntSldO);
  Release(EntSldG);
  Release(t_Mem);
  Release(t_PLine);
}

void TJGdata::StopZarGaibu() {
  t_AttrOpen = false;
  t_MemN = 0;
  Release(t_Mem);
}

void TJGdata::CopyEntAttr(TZarEntAttr& a1, TZarEntAttr a2) { a1 = a2; }

void TJGdata::AddEntNo(int32_t yn, int32_t no) {
  ++EntN;
  if (EntN % 1000 == 1) EntNo.resize(static_cast<size_t>(EntN) + 999);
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

void TJGdata::SetTextAttr(TZarEntText& t) {
  t.cc = w_Mbs;
  t.cn = w_Mjs;
  if (t.cn >= 1 && t.cn <= 10) {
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
