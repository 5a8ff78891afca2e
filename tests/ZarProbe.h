#pragma once
// Test access to the private working state and operations of TJGdata.
#include <string_view>

#include "exchange/ZarGaibu.h"

struct TJGdataProbe {
  TJGdata& j;

#define TZ_PROBE_FIELD(name) \
  auto& name() { return j.name; }
  TZ_PROBE_FIELD(w_FlgLGrp)
  TZ_PROBE_FIELD(w_FlgLay)
  TZ_PROBE_FIELD(w_FlgCol)
  TZ_PROBE_FIELD(w_FlgLtp)
  TZ_PROBE_FIELD(w_FlgWid)
  TZ_PROBE_FIELD(w_FlgMjs)
  TZ_PROBE_FIELD(w_FlgMbs)
  TZ_PROBE_FIELD(w_FlgFont)
  TZ_PROBE_FIELD(w_FlgPCol)
  TZ_PROBE_FIELD(w_FlgSCol)
  TZ_PROBE_FIELD(w_IPNo)
  TZ_PROBE_FIELD(w_LGrp)
  TZ_PROBE_FIELD(w_Lay)
  TZ_PROBE_FIELD(w_Col)
  TZ_PROBE_FIELD(w_Ltp)
  TZ_PROBE_FIELD(w_Wid)
  TZ_PROBE_FIELD(w_Mjs)
  TZ_PROBE_FIELD(w_MjsW)
  TZ_PROBE_FIELD(w_MjsH)
  TZ_PROBE_FIELD(w_MjsD)
  TZ_PROBE_FIELD(w_MjsC)
  TZ_PROBE_FIELD(w_Mbs)
  TZ_PROBE_FIELD(w_Font)
  TZ_PROBE_FIELD(w_Attr)
  TZ_PROBE_FIELD(w_CrvNo)
  TZ_PROBE_FIELD(w_CrvFl)
  TZ_PROBE_FIELD(w_DimFl)
  TZ_PROBE_FIELD(w_PtCol)
  TZ_PROBE_FIELD(w_SlCol)
#undef TZ_PROBE_FIELD

  void ParseTempLine(std::u16string_view line) { j.ParseTempLine(line); }
  void AddEntNo(int32_t yn, int32_t no) { j.AddEntNo(yn, no); }
  void SetEntAttr(TZarEntAttr& att) { j.SetEntAttr(att); }
  int32_t GetColNo(int32_t a) { return j.GetColNo(a); }
  int32_t GetLtpNo(int32_t a) { return j.GetLtpNo(a); }
  int32_t GetColRGB(int32_t n) { return j.GetColRGB(n); }
};
