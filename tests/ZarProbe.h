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
  void S_EntLineP(int32_t no, int32_t pos, int32_t& state, int32_t lgrp, int32_t lay, int32_t col,
                  int32_t ltp, int32_t wid) {
    j.S_EntLineP(no, pos, state, lgrp, lay, col, ltp, wid);
  }
  void ReEntity(int32_t kind, int32_t no, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                int32_t a5, int32_t a6, int32_t a7, int32_t a8) {
    j.ReEntity(kind, no, a1, a2, a3, a4, a5, a6, a7, a8);
  }
};
