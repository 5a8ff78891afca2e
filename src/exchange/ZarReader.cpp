// The exchange file reader: loads ZAR_TEMP.TXT and applies its records to the model.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarKindTable.h"
#include "exchange/ZarReader.h"
#include "exchange/ZarRules.h"
#include "platform/Files.h"
#include "platform/TextFile.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace zar {

int32_t DivideFields(std::u16string_view line, std::u16string& buf, FieldEnds& ends) {
  buf.clear();
  const char16_t* p = line.data();
  const char16_t* const e = p + line.size();
  int32_t i = 0;             // the current field
  size_t fieldStart = 0;     // where it begins in buf
  bool splitting = true;
  while (p < e) {
    if (splitting) {
      // A run of ordinary characters goes in one piece.
      const char16_t* q = p;
      while (q < e && *q > u' ' && *q != u'"' && *q != u'=') ++q;
      if (q != p) {
        buf.append(p, static_cast<size_t>(q - p));
        p = q;
        continue;
      }
      const char16_t c = *p++;
      if (c == u'"') {
        splitting = false;
      } else if (c == u'=') {
        buf.push_back(c);
        splitting = false;
      } else if (c == u' ' || c == u'\t') {
        if (buf.size() > fieldStart) {
          ends[static_cast<size_t>(i)] = buf.size();
          fieldStart = buf.size();
          // Field 400 and beyond would be dropped, so nothing could ever be added again.
          if (++i == kMaxFields) return kMaxFields;
        }
      }
      // Any other control character is dropped.
    } else {
      const char16_t* q = p;
      while (q < e && *q >= u' ') ++q;
      buf.append(p, static_cast<size_t>(q - p));
      p = q;
      while (p < e && *p < u' ') ++p;
    }
  }
  ends[static_cast<size_t>(i)] = buf.size();
  return i + 1;
}

}  // namespace zar

namespace {

// SubFrom and SubStr with their clipping, on views: the reader cuts keywords and values
// out of a field without copying them.
std::u16string_view From(std::u16string_view s, int32_t index) {
  if (index < 0) return s;
  if (static_cast<size_t>(index) >= s.size()) return {};
  return s.substr(static_cast<size_t>(index));
}

std::u16string_view Mid(std::u16string_view s, int32_t index, int32_t count) {
  if (count < 0) return {};
  const size_t start = index < 0 ? 0 : std::min(static_cast<size_t>(index), s.size());
  return s.substr(start, static_cast<size_t>(count));
}

// "lg" and "ly" read the one character after the keyword as ToInt reads "$" and it.
int32_t HexDigitAfterKeyword(std::u16string_view f0) {
  const std::u16string_view d = Mid(f0, 2, 1);
  const char16_t text[2] = {u'$', d.empty() ? u'\0' : d[0]};
  const int32_t v = ToInt(std::u16string_view(text, 1 + d.size()));
  return zar::IsLayerNo(v) ? v : 0;
}

// Solid corners coincide within 1e-12 here, a difference of exactly 1e-12 included; the
// writer and the builder use their own 1e-10 rule.
constexpr double kCornerTol = 1e-12;

struct Corner {
  double x, y;
};

bool SameCorner(Corner a, Corner b) {
  return std::fabs(a.x - b.x) <= kCornerTol && std::fabs(a.y - b.y) <= kCornerTol;
}

// Takes back an append that an exception cut short (see AppendEnt): a count raised past
// its list's length, or an index entry whose record was never made.
void DropHalfAppended(TJGdata& j) {
  zar::ForEachKind([&j](const auto& kind) {
    int32_t& count = j.*kind.count;
    const size_t length = (j.*kind.list).size();
    if (static_cast<size_t>(count) > length) count = static_cast<int32_t>(length);
  });
  if (static_cast<size_t>(j.EntN) > j.EntNo.size()) j.EntN = static_cast<int32_t>(j.EntNo.size());
  while (j.EntN > 0) {
    TZarEntNo& e = j.EntNo[static_cast<size_t>(j.EntN) - 1];
    if (e.no >= 0 && e.no < zar::CountOf(j, e.yn)) break;
    e = TZarEntNo{};
    --j.EntN;
  }
  // An index that grew a block for the entry it lost gives the block back.
  const size_t blocks = (static_cast<size_t>(j.EntN) + 999) / 1000 * 1000;
  if (j.EntNo.size() > blocks) j.EntNo.resize(blocks);
}

// Gives every list room for as many entities as the file can hold of its kind, counted
// from the first two characters of each line, so that no list is copied while it grows
// (the lengths still grow in blocks of 1000). Only UTF-8 and ANSI files are counted: their
// keywords are single bytes. Room that is never used costs address space, not memory.
void ReserveLists(TJGdata& j, std::string_view bytes, platform::TextEncoding encoding) {
  if (encoding != platform::TextEncoding::Utf8 && encoding != platform::TextEncoding::Ansi)
    return;
  std::array<size_t, 16> bound{};  // by kind number
  auto count = [&bound](auto... kinds) { (++bound[static_cast<size_t>(zar::KindNo(kinds))], ...); };
  using K = zar::EntKind;
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    // The first field's first two characters; separators and control characters before
    // it are dropped by the reader too.
    while (i < n && static_cast<unsigned char>(bytes[i]) <= ' ' && bytes[i] != '\n' &&
           bytes[i] != '\r')
      ++i;
    const char a = i < n ? bytes[i] : '\0';
    const char b = i + 1 < n ? bytes[i + 1] : '\0';
    switch (a) {
      case 'c':
        if (b == 'i') {
          count(K::Circle, K::Arc);
        } else if (b == 's') {
          count(K::Text, K::Dim);
        } else if (b != '\0' && std::strchr("hvroptkz2", b)) {
          count(K::Text);
        }
        break;
      case 'p':
        if (b == 't') count(K::Point, K::Mark);
        break;
      case 'B':
        if (b == 'L') count(K::Block);
        break;
      case 's':
        // A solid of three or four corners may become one of fewer.
        if (b == 'l') count(K::Solid2, K::Solid3, K::Solid4);
        if (b == 'c') count(K::SolidC);
        if (b == 'e') count(K::SolidE);
        if (b == 'o') count(K::SolidO);
        if (b == 'g') count(K::SolidG);
        break;
      default:
        // Lines begin with a number. A line whose first field is a word is rare; its
        // list then grows as usual.
        if ((a >= '0' && a <= '9') || a == '-' || a == '+' || a == '.') count(K::Line);
        break;
    }
    i = platform::FindLineBreak(bytes, i);
    if (i + 1 < n && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    ++i;
  }
  size_t all = 0;
  for (const size_t k : bound) all += k;
  auto room = [](size_t k) { return (k + 999) / 1000 * 1000; };
  try {
    j.EntNo.reserve(j.EntNo.size() + room(all));
    zar::ForEachKind([&](const auto& row) {
      auto& list = j.*row.list;
      list.reserve(list.size() + room(bound[static_cast<size_t>(row.number)]));
    });
  } catch (const std::bad_alloc&) {
    // The counts are upper bounds; the lists can still grow as far as memory allows.
  }
}

}  // namespace

bool TJGdata::OpenTempFile(const std::u16string& fn) {
  MojiCode = false;
  bool read = false;
  try {
    if (FileExist(fn)) {
      std::string bytes;
      if (platform::ReadWholeFile(fn, bytes)) {
        platform::LineReader lines(bytes);
        MojiCode = lines.Encoding() == platform::TextEncoding::Utf8;
        ReserveLists(*this, bytes, lines.Encoding());
        zar::RecordReader reader(*this);
        std::u16string_view line;
        while (lines.Next(line)) reader.ParseTempLine(line);
        read = true;
      }
    }
  } catch (...) {
    // Out of memory or any other failure: the model keeps what was applied so far. A
    // failure inside an append can leave a count one past its list, or an index entry
    // naming no record; both are taken back so that every reader of the model stays safe.
    read = false;
    DropHalfAppended(*this);
  }
  return read;
}

namespace zar {

// --- One line ------------------------------------------------------------------------------

std::u16string_view RecordReader::Fld(int32_t k) const {
  if (k < 0 || k >= r_FldN) return {};
  const size_t b = k == 0 ? 0 : r_FldEnd[static_cast<size_t>(k) - 1];
  return std::u16string_view(r_Fld).substr(b, r_FldEnd[static_cast<size_t>(k)] - b);
}

double RecordReader::FldNum(int32_t k) const { return ToFloat(Fld(k)); }

int32_t RecordReader::FldInt(int32_t k) const { return ToInt(Fld(k)); }

void RecordReader::ParseTempLine(std::u16string_view line) {
  r_FldN = zar::DivideFields(line, r_Fld, r_FldEnd);
  const std::u16string_view f0 = Fld(0);
  if (r_FldN == 1 && f0.empty()) return;
  const int32_t row = zar::FindRecord(f0, r_FldN);
  if (row < 0) return;
  const zar::RecordRow& rec = zar::kRecords[row];
  switch (zar::FamilyOf(rec.act)) {
    case zar::RecordFamily::Header:
      ReadHeader(rec);
      break;
    case zar::RecordFamily::Attribute:
      ReadAttribute(rec);
      break;
    case zar::RecordFamily::Grouping:
      ReadGrouping(rec);
      break;
    case zar::RecordFamily::Entity:
      ReadEntity(rec);
      break;
  }
}

// --- Header records: the drawing's description; the working state stays as it is ------------

void RecordReader::ReadHeader(const RecordRow& rec) {
  using zar::RecordAct;
  const int32_t n = r_FldN;
  const std::u16string_view f0 = Fld(0);
  switch (rec.act) {
    case RecordAct::DrawingFile:
      j.ZumenFile = From(f0, 5);
      break;
    case RecordAct::Jikukaku:
      j.Jikukaku = FldNum(1);
      break;
    case RecordAct::LGrpScale:
      for (int32_t k = 1; k <= 16; ++k) j.LGrpScale[static_cast<size_t>(k) - 1] = FldNum(k);
      break;
    case RecordAct::SheetSize:
      j.ZumenXsize = FldNum(1);
      j.ZumenYsize = FldNum(2);
      break;
    case RecordAct::MjsW:
      for (int32_t k = 1; k <= 10; ++k) j.Mojisyu[static_cast<size_t>(k)].MjsW = FldNum(k);
      break;
    case RecordAct::MjsH:
      for (int32_t k = 1; k <= 10; ++k) j.Mojisyu[static_cast<size_t>(k)].MjsH = FldNum(k);
      break;
    case RecordAct::MjsD:
      for (int32_t k = 1; k <= 10; ++k) j.Mojisyu[static_cast<size_t>(k)].MjsD = FldNum(k);
      break;
    case RecordAct::MjsC:
      for (int32_t k = 1; k <= 10; ++k) j.Mojisyu[static_cast<size_t>(k)].MjsC = FldInt(k);
      break;
    case RecordAct::Zusun:
      j.Zusun = true;
      break;
    case RecordAct::Area:
      j.AreaX1 = FldNum(1);
      j.AreaY1 = FldNum(2);
      j.AreaX2 = FldNum(3);
      j.AreaY2 = FldNum(4);
      break;
    case RecordAct::Rgb: {
      // Values beyond the 356th have no entry and are ignored.
      const int32_t last = std::min(n - 1, static_cast<int32_t>(j.RGB.size()) - 1);
      for (int32_t k = 1; k <= last; ++k) j.RGB[static_cast<size_t>(k)] = FldInt(k);
      break;
    }
    case RecordAct::LGrpName:
    case RecordAct::LayName: {
      // A working layer group or layer outside 0..15 (the builder accepts any number)
      // names no entry; the record then writes nothing.
      std::u16string* name = nullptr;
      if (rec.act == RecordAct::LGrpName) {
        if (zar::IsLayerNo(j.w_LGrp) && static_cast<size_t>(j.w_LGrp) < j.LGrpName.size())
          name = &j.LGrpName[static_cast<size_t>(j.w_LGrp)];
      } else if (zar::IsLayerNo(j.w_LGrp) && zar::IsLayerNo(j.w_Lay)) {
        const size_t e = static_cast<size_t>(16 * j.w_LGrp + j.w_Lay);
        if (e < j.LayName.size()) name = &j.LayName[e];
      }
      if (name == nullptr) break;
      std::u16string s(From(f0, 3));
      for (int32_t k = 1; k < n; ++k) {
        s += u' ';
        s += Fld(k);
      }
      *name = std::move(s);
      break;
    }
    case RecordAct::IndPoint: {
      struct Mark {
        std::u16string_view text;
        int32_t code;
      };
      static constexpr Mark kMarks[] = {{u"-", 1}, {u"ln", 2}, {u"ci", 3}, {u"ch", 4}};
      std::u16string_view number = From(f0, 2);
      int32_t code = 0;
      for (const Mark& m : kMarks) {
        const int32_t p = PosOf(m.text, f0);
        if (p >= 0) {
          number = Mid(f0, 2, p - 2);
          code = m.code;
        }
      }
      const int32_t k = ToInt(number);
      if (k >= 1 && k <= 99 && static_cast<size_t>(k) < j.IPoints.size()) {
        j.IPoints[static_cast<size_t>(k)] = TZarIndPoint{true, FldNum(1), FldNum(2), code};
        ++j.IPointN;
      }
      break;
    }
    default:
      break;
  }
}

// --- Attribute records: the working attributes for the entities that follow -----------------

void RecordReader::ReadAttribute(const RecordRow& rec) {
  using zar::RecordAct;
  const int32_t n = r_FldN;
  const std::u16string_view f0 = Fld(0);
  switch (rec.act) {
    case RecordAct::LGrp: {
      const int32_t g = HexDigitAfterKeyword(f0);
      if (j.w_FlgLGrp) {
        j.CurLGrp = g;
        j.w_FlgLGrp = false;
      }
      j.w_LGrp = g;
      if (n >= 2 && static_cast<size_t>(j.w_LGrp) < j.LGrpStat.size())
        j.LGrpStat[static_cast<size_t>(j.w_LGrp)] = FldInt(1);
      j.w_CrvFl = false;
      break;
    }
    case RecordAct::Lay: {
      const int32_t l = HexDigitAfterKeyword(f0);
      if (j.w_FlgLay) {
        j.CurLay = l;
        j.w_FlgLay = false;
      }
      j.w_Lay = l;
      if (n >= 2 && zar::IsLayerNo(j.w_LGrp)) {
        const size_t e = static_cast<size_t>(16 * j.w_LGrp + j.w_Lay);
        if (e < j.LayStat.size()) j.LayStat[e] = FldInt(1);
      }
      j.w_CrvFl = false;
      break;
    }
    case RecordAct::LineCol: {
      const int32_t c = ToInt(From(f0, 2));
      if (j.w_FlgCol) {
        j.CurCol = c;
        j.w_FlgCol = false;
      }
      j.w_Col = c;
      if (c == 10 && n >= 2) j.w_SlCol = FldInt(1);
      j.w_CrvFl = false;
      break;
    }
    case RecordAct::LineType: {
      const int32_t t = ToInt(From(f0, 2));
      if (j.w_FlgLtp) {
        j.CurLtp = t;
        j.w_FlgLtp = false;
      }
      j.w_Ltp = t;
      j.w_CrvFl = false;
      break;
    }
    case RecordAct::LineWidth: {
      const int32_t w = ToInt(From(f0, 2));
      if (j.w_FlgWid) {
        j.CurWid = w;
        j.w_FlgWid = false;
      }
      j.w_Wid = w;
      j.w_CrvFl = false;
      j.WidF = true;
      break;
    }
    case RecordAct::Font: {
      const std::u16string_view s = From(f0, 3);
      if (j.CurFont.empty()) j.CurFont = s;
      j.w_Font = s;
      j.w_CrvFl = false;
      break;
    }
    case RecordAct::TextKind: {
      const int32_t k = ToInt(From(f0, 2));
      const bool size = k == 0 && n >= 5;
      if (j.w_FlgMjs) {
        j.CurMjs = k;
        if (size) {
          j.CurMjsW = FldNum(1);
          j.CurMjsH = FldNum(2);
          j.CurMjsD = FldNum(3);
          j.CurMjsC = FldInt(4);
        }
        j.w_FlgMjs = false;
      }
      j.w_Mjs = k;
      if (size) {
        j.w_MjsW = FldNum(1);
        j.w_MjsH = FldNum(2);
        j.w_MjsD = FldNum(3);
        j.w_MjsC = FldInt(4);
      }
      j.w_CrvFl = false;
      break;
    }
    case RecordAct::Mbs:
      j.w_Mbs = zar::Mbs(ToInt(Mid(f0, 2, 1)));
      j.w_CrvFl = false;
      break;
    case RecordAct::AttrBit:
      j.w_Attr |= rec.arg;  // adding a bit that is clear
      break;
    case RecordAct::PointCol:
      j.w_PtCol = ToInt(From(f0, 2));
      j.w_CrvFl = false;
      break;
    case RecordAct::IndPointNo: {
      int32_t length = StrLength(f0);
      static constexpr std::u16string_view kMarks[] = {u"ln", u"ci", u"ch"};
      for (const std::u16string_view mark : kMarks) {
        const int32_t p = PosOf(mark, f0);
        if (p >= 3) length = p - 3;
      }
      j.w_IPNo = ToInt(Mid(f0, 3, length));
      break;
    }
    default:
      break;
  }
}

// --- Grouping records: polylines and dimension groups ---------------------------------------

void RecordReader::ReadGrouping(const RecordRow& rec) {
  using zar::RecordAct;
  switch (rec.act) {
    case RecordAct::PolyLine:
      ++j.w_CrvNo;
      j.w_CrvFl = true;
      j.w_DimFl = false;
      break;
    case RecordAct::DimGroup:
      j.w_DimFl = true;
      j.w_CrvFl = false;
      break;
    case RecordAct::GroupEnd:
      j.w_CrvFl = false;
      j.w_DimFl = false;
      break;
    default:
      break;
  }
}

// --- Entity records -----------------------------------------------------------------------------

// What a text and a dimension's text take from the working state and the fields.
void RecordReader::ReadText(TZarEntText& t) {
  j.SetTextAttr(t);
  t.x1 = FldNum(1);
  t.y1 = FldNum(2);
  t.x2 = FldNum(3);
  t.y2 = FldNum(4);
  t.st = Fld(5);
}

template <EntKind K>
void RecordReader::ReadArcSolid() {
  auto& s = j.AppendEnt<K>();
  s.Color = j.w_SlCol;
  s.cx = FldNum(1), s.cy = FldNum(2), s.cr = FldNum(3), s.he = FldNum(4), s.ka = FldNum(5);
  s.sa = FldNum(6), s.da = FldNum(7);
  if constexpr (K == zar::EntKind::SolidC || K == zar::EntKind::SolidE) {
    s.fl = FldInt(8);
  } else {
    s.ri = FldNum(8);
  }
}

void RecordReader::ReadEntity(const RecordRow& rec) {
  using zar::EntKind;
  using zar::RecordAct;
  auto corner = [this](int32_t k) { return Corner{FldNum(k), FldNum(k + 1)}; };
  auto solid2 = [this](Corner a, Corner b) {
    TZarEntSld2& s = j.AppendEnt<EntKind::Solid2>();
    s.Color = j.w_SlCol;
    s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y;
  };
  auto solid3 = [this](Corner a, Corner b, Corner c) {
    TZarEntSld3& s = j.AppendEnt<EntKind::Solid3>();
    s.Color = j.w_SlCol;
    s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y, s.x3 = c.x, s.y3 = c.y;
  };
  switch (rec.act) {
    case RecordAct::Circle: {
      TZarEntCircle& c = j.AppendEnt<EntKind::Circle>();
      c.cx = FldNum(1), c.cy = FldNum(2), c.cr = FldNum(3);
      break;
    }
    case RecordAct::Arc: {
      TZarEntArc& a = j.AppendEnt<EntKind::Arc>();
      a.cx = FldNum(1), a.cy = FldNum(2), a.cr = FldNum(3), a.sa = FldNum(4), a.ea = FldNum(5);
      a.he = FldNum(6), a.ka = FldNum(7);
      break;
    }
    case RecordAct::Text:
      if (j.w_DimFl && rec.arg == 2) {
        TZarEntDim& d = j.AppendEnt<EntKind::Dim>();
        d.lin.att = j.EntSunLine.att;
        d.lin.CrvNo = 0;
        d.lin.x1 = j.EntSunLine.x1, d.lin.y1 = j.EntSunLine.y1;
        d.lin.x2 = j.EntSunLine.x2, d.lin.y2 = j.EntSunLine.y2;
        j.SetEntAttr(d.txt.att);
        d.txt.no = 2;
        ReadText(d.txt);
      } else {
        TZarEntText& t = j.AppendEnt<EntKind::Text>();
        t.no = rec.arg;
        ReadText(t);
      }
      break;
    case RecordAct::Point: {
      TZarEntPnt& pt = j.AppendEnt<EntKind::Point>();
      pt.px = FldNum(1), pt.py = FldNum(2);
      pt.att.Col = j.w_PtCol;
      break;
    }
    case RecordAct::Mark: {
      TZarEntMark& m = j.AppendEnt<EntKind::Mark>();
      m.px = FldNum(1), m.py = FldNum(2), m.bai = FldNum(3), m.ang = FldNum(4);
      m.cod = FldInt(5);
      m.att.Col = j.w_PtCol;
      break;
    }
    case RecordAct::Block: {
      TZarEntBlk& b = j.AppendEnt<EntKind::Block>();
      b.px = FldNum(1), b.py = FldNum(2);
      b.nam = Fld(3);
      break;
    }
    case RecordAct::Solid2:
      solid2(corner(1), corner(3));
      break;
    case RecordAct::Solid3: {
      const Corner p1 = corner(1), p2 = corner(3), p3 = corner(5);
      if (SameCorner(p1, p2))
        solid2(p1, p3);
      else if (SameCorner(p2, p3))
        solid2(p1, p2);
      else
        solid3(p1, p2, p3);
      break;
    }
    case RecordAct::Solid4: {
      const Corner p1 = corner(1), p2 = corner(3), p3 = corner(5), p4 = corner(7);
      if (SameCorner(p1, p2) && SameCorner(p1, p3)) {
        solid2(p1, p4);
      } else if (SameCorner(p2, p3) && SameCorner(p2, p4)) {
        solid2(p1, p2);
      } else if (SameCorner(p1, p2) && SameCorner(p3, p4)) {
        solid2(p1, p3);
      } else if (SameCorner(p4, p1) || SameCorner(p4, p2) || SameCorner(p4, p3)) {
        solid3(p1, p2, p3);
      } else if (SameCorner(p3, p1) || SameCorner(p3, p2)) {
        solid3(p1, p2, p4);
      } else if (SameCorner(p2, p1)) {
        solid3(p1, p3, p4);
      } else {
        TZarEntSld4& s = j.AppendEnt<EntKind::Solid4>();
        s.Color = j.w_SlCol;
        s.x1 = p1.x, s.y1 = p1.y, s.x2 = p2.x, s.y2 = p2.y;
        s.x3 = p3.x, s.y3 = p3.y, s.x4 = p4.x, s.y4 = p4.y;
      }
      break;
    }
    case RecordAct::SolidC:
      ReadArcSolid<EntKind::SolidC>();
      break;
    case RecordAct::SolidE:
      ReadArcSolid<EntKind::SolidE>();
      break;
    case RecordAct::SolidO:
      ReadArcSolid<EntKind::SolidO>();
      break;
    case RecordAct::SolidG:
      ReadArcSolid<EntKind::SolidG>();
      break;
    case RecordAct::Line:
      if (j.w_DimFl) {
        // Inside a dimension group the line is the dimension's, kept until its "cs".
        j.SetEntAttr(j.EntSunLine.att);
        j.EntSunLine.CrvNo = 0;
        j.EntSunLine.x1 = FldNum(0), j.EntSunLine.y1 = FldNum(1);
        j.EntSunLine.x2 = FldNum(2), j.EntSunLine.y2 = FldNum(3);
      } else {
        TZarEntLine& l = j.AppendEnt<EntKind::Line>();
        l.CrvNo = j.w_CrvFl ? j.w_CrvNo : 0;
        l.x1 = FldNum(0), l.y1 = FldNum(1), l.x2 = FldNum(2), l.y2 = FldNum(3);
      }
      // A line leaves an open polyline or dimension group open.
      j.w_Attr = 0;
      j.w_IPNo = 0;
      return;
    default:
      return;
  }
  // Every other entity record closes the polyline and the dimension group.
  j.w_Attr = 0;
  j.w_IPNo = 0;
  j.w_CrvFl = false;
  j.w_DimFl = false;
}

}  // namespace zar
