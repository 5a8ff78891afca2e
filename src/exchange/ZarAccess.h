#pragma once
// Access to the private working state and operations of TJGdata from outside the class,
// for the checks of the library's own tests and fuzz targets. Not installed.
#include <string_view>

#include <tz37/exchange/ZarGaibu.h>

#include "exchange/ZarReader.h"

namespace zar {

struct ModelAccess {
  TJGdata& j;

#define TZ_ACCESS_FIELD(name) \
  auto& name() { return j.name; }
  TZ_ACCESS_FIELD(w_FlgLGrp)
  TZ_ACCESS_FIELD(w_FlgLay)
  TZ_ACCESS_FIELD(w_FlgCol)
  TZ_ACCESS_FIELD(w_FlgLtp)
  TZ_ACCESS_FIELD(w_FlgWid)
  TZ_ACCESS_FIELD(w_FlgMjs)
  TZ_ACCESS_FIELD(w_FlgMbs)
  TZ_ACCESS_FIELD(w_FlgFont)
  TZ_ACCESS_FIELD(w_FlgPCol)
  TZ_ACCESS_FIELD(w_FlgSCol)
  TZ_ACCESS_FIELD(w_IPNo)
  TZ_ACCESS_FIELD(w_LGrp)
  TZ_ACCESS_FIELD(w_Lay)
  TZ_ACCESS_FIELD(w_Col)
  TZ_ACCESS_FIELD(w_Ltp)
  TZ_ACCESS_FIELD(w_Wid)
  TZ_ACCESS_FIELD(w_Mjs)
  TZ_ACCESS_FIELD(w_MjsW)
  TZ_ACCESS_FIELD(w_MjsH)
  TZ_ACCESS_FIELD(w_MjsD)
  TZ_ACCESS_FIELD(w_MjsC)
  TZ_ACCESS_FIELD(w_Mbs)
  TZ_ACCESS_FIELD(w_Font)
  TZ_ACCESS_FIELD(w_Attr)
  TZ_ACCESS_FIELD(w_CrvNo)
  TZ_ACCESS_FIELD(w_CrvFl)
  TZ_ACCESS_FIELD(w_DimFl)
  TZ_ACCESS_FIELD(w_PtCol)
  TZ_ACCESS_FIELD(w_SlCol)
#undef TZ_ACCESS_FIELD

  // One line applied as the reader applies it, with a field buffer of its own.
  void ParseTempLine(std::u16string_view line) { RecordReader(j).ParseTempLine(line); }
  void AddEntNo(int32_t yn, int32_t no) { j.AddEntNo(yn, no); }
  void SetEntAttr(TZarEntAttr& att) { j.SetEntAttr(att); }
  int32_t GetColNo(int32_t a) { return j.GetColNo(a); }
  int32_t GetLtpNo(int32_t a) { return j.GetLtpNo(a); }
  int32_t GetColRGB(int32_t n) { return j.GetColRGB(n); }
};

}  // namespace zar
