// The exchange file reader: loads ZAR_TEMP.TXT and applies its records to the model.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarKindTable.h"
#include "exchange/ZarReader.h"
#include "exchange/ZarRules.h"
#include "platform/Files.h"
#include "platform/TextFile.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace zar {

namespace {

// The end of a run of ordinary code units (above the space, neither '"' nor '='), eight at
// a time where the processor allows: most of a line is such runs.
const char16_t* OrdinaryRunEnd(const char16_t* q, const char16_t* e) {
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i space = _mm_set1_epi16(u' ');
  const __m128i quote = _mm_set1_epi16(u'"');
  const __m128i equals = _mm_set1_epi16(u'=');
  const __m128i zero = _mm_setzero_si128();
  while (e - q >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i atMostSpace = _mm_cmpeq_epi16(_mm_subs_epu16(v, space), zero);
    const __m128i stop = _mm_or_si128(
        atMostSpace, _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, equals)));
    const int mask = _mm_movemask_epi8(stop);
    if (mask != 0) return q + std::countr_zero(static_cast<unsigned>(mask)) / 2;
    q += 8;
  }
#endif
  while (q < e && *q > u' ' && *q != u'"' && *q != u'=') ++q;
  return q;
}

}  // namespace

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
      const char16_t* q = OrdinaryRunEnd(p, e);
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
  const size_t blocks = zar::WholeBlocks(static_cast<size_t>(j.EntN));
  if (j.EntNo.size() > blocks) j.EntNo.resize(blocks);
}

// Which kinds a line can make, by the first two characters of its first field: keyword
// records by their keywords in the kind table, lines by a first character that can begin a
// number. A line whose first field is a word is rare; its list then grows as usual. The
// pair of characters names a cell; each cell holds its kinds as bits by kind number.
class KindsByStart {
 public:
  static constexpr size_t kCells = 8 * 256;

  constexpr KindsByStart() {
    for (const char a : std::string_view("0123456789-+.")) rowOf_[static_cast<size_t>(a)] = kNumber;
    zar::ForEachKind([this](const auto& row) {
      const zar::HostRecord& in = row.input;
      const auto bit = static_cast<uint16_t>(1u << row.number);
      if (in.keywords.empty()) {
        for (size_t b = 0; b < 256; ++b) kinds_[kNumber * 256 + b] |= bit;
        return;
      }
      // A solid of three or four corners may become one of fewer: they share "sl".
      for (int32_t k = 0; k < zar::KeywordCount(in); ++k) {
        const std::u16string_view w = zar::Keyword(in, k);
        uint8_t& r = rowOf_[static_cast<size_t>(w[0])];
        if (r == 0) r = ++used_;
        kinds_[r * 256u + static_cast<size_t>(w[1])] |= bit;
      }
    });
  }
  size_t Cell(char a, char b) const {
    return rowOf_[static_cast<unsigned char>(a)] * 256u + static_cast<unsigned char>(b);
  }
  uint16_t Kinds(size_t cell) const { return kinds_[cell]; }

 private:
  static constexpr uint8_t kNumber = 1;  // the row of the characters that begin a number
  std::array<uint8_t, 256> rowOf_{};     // row 0: no kind
  std::array<uint16_t, kCells> kinds_{};
  uint8_t used_ = kNumber;
};

constexpr KindsByStart kKindsByStart{};

using LinesByCell = std::array<size_t, KindsByStart::kCells>;

// Counts the lines of whole-line text by the cell of their first two characters.
void CountByStart(std::string_view bytes, LinesByCell& lines) {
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
    ++lines[kKindsByStart.Cell(a, b)];
    i = platform::FindLineBreak(bytes, i);
    if (i + 1 < n && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    ++i;
  }
}

// Gives every list room for as many entities as the counted lines can hold of its kind
// (an upper bound), so that no list is copied while it grows (the lengths still grow in
// whole blocks). Only UTF-8 and ANSI text is counted: its keywords are single bytes. Room
// that is never used costs address space, not memory.
void ReserveLists(TJGdata& j, const LinesByCell& lines) {
  std::array<size_t, 16> bound{};  // by kind number
  for (size_t c = 0; c < lines.size(); ++c)
    for (uint32_t kinds = kKindsByStart.Kinds(c); kinds != 0; kinds &= kinds - 1)
      bound[static_cast<size_t>(std::countr_zero(kinds))] += lines[c];
  size_t all = 0;
  for (const size_t k : bound) all += k;
  try {
    j.EntNo.reserve(j.EntNo.size() + zar::WholeBlocks(all));
    zar::ForEachKind([&](const auto& row) {
      auto& list = j.*row.list;
      list.reserve(list.size() + zar::WholeBlocks(bound[static_cast<size_t>(row.number)]));
    });
  } catch (const std::bad_alloc&) {
    // The counts are upper bounds; the lists can still grow as far as memory allows.
  }
}

void ReadWhole(TJGdata& j, std::string_view bytes) {
  platform::LineReader lines(bytes);
  j.MojiCode = lines.Encoding() == platform::TextEncoding::Utf8;
  if (j.MojiCode || lines.Encoding() == platform::TextEncoding::Ansi) {
    auto counts = std::make_unique<LinesByCell>();
    CountByStart(bytes, *counts);
    ReserveLists(j, *counts);
  }
  zar::RecordReader reader(j);
  std::u16string_view line;
  while (lines.Next(line)) reader.ParseTempLine(line);
  reader.EndOfText(lines.Cut());
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

enum class PieceRead { Read, NotInPieces, Failed };

// What the file's first bytes say of its encoding, as DecodeText reads them.
bool FileEncoding(const std::u16string& fn, platform::TextEncoding& encoding) {
  platform::FileReader file;
  if (!file.Open(fn)) return false;
  char head[3];
  size_t have = 0;
  while (have < sizeof head) {
    const long long got = file.Read(head + have, sizeof head - have);
    if (got < 0) return false;
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  const auto* b = reinterpret_cast<const unsigned char*>(head);
  if (have >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    encoding = platform::TextEncoding::Utf8;
  else if (have >= 2 && b[0] == 0xFF && b[1] == 0xFE)
    encoding = platform::TextEncoding::Utf16LE;
  else if (have >= 2 && b[0] == 0xFE && b[1] == 0xFF)
    encoding = platform::TextEncoding::Utf16BE;
  else
    encoding = platform::TextEncoding::Ansi;
  return true;
}

// A UTF-8 or ANSI file is read a piece at a time, twice: once to count its lines by kind,
// so that the lists are reserved as for a whole file, then to apply them. The file is never
// held whole. ANSI runs end only where a character ends (LinePieces), so each decodes as
// that part of the whole text does. UTF-16 is left to the whole-file reading (NotInPieces,
// nothing read).
PieceRead ReadInPieces(TJGdata& j, const std::u16string& fn) {
  platform::TextEncoding encoding;
  if (!FileEncoding(fn, encoding)) return PieceRead::Failed;
  const bool utf8 = encoding == platform::TextEncoding::Utf8;
  if (!utf8 && encoding != platform::TextEncoding::Ansi) return PieceRead::NotInPieces;
  const bool ansi = !utf8;
  auto counts = std::make_unique<LinesByCell>();
  {
    platform::FileReader file;
    if (!file.Open(fn)) return PieceRead::Failed;
    platform::LinePieces pieces(file, platform::LinePieces::kPiece, ansi);
    std::string_view run;
    bool first = true;
    // The mark holds no line break, so the first run holds all of it.
    while (pieces.Next(run)) {
      if (first && utf8 && run.starts_with(kUtf8Mark)) run.remove_prefix(kUtf8Mark.size());
      first = false;
      CountByStart(run, *counts);
    }
    if (pieces.Failed()) return PieceRead::Failed;
  }
  platform::FileReader file;
  if (!file.Open(fn)) return PieceRead::Failed;
  ReserveLists(j, *counts);
  counts.reset();
  j.MojiCode = utf8;
  platform::LinePieces pieces(file, platform::LinePieces::kPiece, ansi);
  zar::RecordReader reader(j);
  std::string_view run;
  bool first = true;
  while (pieces.Next(run)) {
    if (first && utf8 && run.starts_with(kUtf8Mark)) run.remove_prefix(kUtf8Mark.size());
    first = false;
    platform::LineReader lines =
        utf8 ? platform::LineReader::Utf8(run) : platform::LineReader::Ansi(run);
    std::u16string_view line;
    while (lines.Next(line)) reader.ParseTempLine(line);
  }
  reader.EndOfText(pieces.Cut());
  return pieces.Failed() ? PieceRead::Failed : PieceRead::Read;
}

}  // namespace

bool TJGdata::OpenTempFile(const std::u16string& fn) {
  MojiCode = false;
  r_Report = {};
  bool read = false;
  try {
    if (FileExist(fn)) {
      const PieceRead inPieces = ReadInPieces(*this, fn);
      read = inPieces == PieceRead::Read;
      std::string bytes;
      if (inPieces == PieceRead::NotInPieces && platform::ReadWholeFile(fn, bytes)) {
        ReadWhole(*this, bytes);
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

namespace {

// The keywords of the header that the host writes at the top of every exchange file. A
// line that begins with one counts as the header even when it lacks values.
bool IsHeaderKeyword(std::u16string_view f0) {
  static constexpr std::u16string_view kHeader[] = {u"hk",  u"hs",  u"hzs", u"hcw", u"hch",
                                                    u"hcd", u"hcc", u"hn",  u"hrgb"};
  if (f0.starts_with(u"file=")) return true;
  if (f0.empty() || f0[0] != u'h') return false;
  for (const std::u16string_view k : kHeader)
    if (f0 == k) return true;
  return false;
}

}  // namespace

void RecordReader::ParseTempLine(std::u16string_view line) {
  ReadReport& report = j.r_Report;
  ++report.lines;
  r_FldN = zar::DivideFields(line, r_Fld, r_FldEnd);
  const std::u16string_view f0 = Fld(0);
  if (r_FldN == 1 && f0.empty()) return;
  if (!report.header && IsHeaderKeyword(f0)) report.header = true;
  const int32_t row = zar::FindRecord(f0, r_FldN);
  if (row < 0) {
    ++report.skipped;
    return;
  }
  const zar::RecordRow& rec = zar::kRecords[static_cast<size_t>(row)];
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
    case RecordAct::MjsH:
    case RecordAct::MjsD:
    case RecordAct::MjsC:
      ReadTextKinds(rec.act);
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
      const int32_t last = std::min(r_FldN - 1, static_cast<int32_t>(j.RGB.size()) - 1);
      for (int32_t k = 1; k <= last; ++k) j.RGB[static_cast<size_t>(k)] = FldInt(k);
      break;
    }
    case RecordAct::LGrpName:
    case RecordAct::LayName:
      ReadLayerName(rec.act);
      break;
    case RecordAct::IndPoint:
      ReadIndPoint();
      break;
    default:
      break;
  }
}

// One value of each of the text kinds 1 to 10: width, height, spacing or colour.
void RecordReader::ReadTextKinds(RecordAct act) {
  for (int32_t k = 1; k <= 10; ++k) {
    TZarMojisyu& m = j.Mojisyu[static_cast<size_t>(k)];
    if (act == RecordAct::MjsW) m.MjsW = FldNum(k);
    if (act == RecordAct::MjsH) m.MjsH = FldNum(k);
    if (act == RecordAct::MjsD) m.MjsD = FldNum(k);
    if (act == RecordAct::MjsC) m.MjsC = FldInt(k);
  }
}

void RecordReader::ReadLayerName(RecordAct act) {
  // A working layer group or layer outside 0..15 (the builder accepts any number) names no
  // entry; the record then writes nothing.
  std::u16string* name = nullptr;
  if (act == RecordAct::LGrpName) {
    if (zar::IsLayerNo(j.w_LGrp) && static_cast<size_t>(j.w_LGrp) < j.LGrpName.size())
      name = &j.LGrpName[static_cast<size_t>(j.w_LGrp)];
  } else if (zar::IsLayerNo(j.w_LGrp) && zar::IsLayerNo(j.w_Lay)) {
    const size_t e = static_cast<size_t>(16 * j.w_LGrp + j.w_Lay);
    if (e < j.LayName.size()) name = &j.LayName[e];
  }
  if (name == nullptr) return;
  std::u16string s(From(Fld(0), 3));
  for (int32_t k = 1; k < r_FldN; ++k) {
    s += u' ';
    s += Fld(k);
  }
  *name = std::move(s);
}

void RecordReader::ReadIndPoint() {
  struct Mark {
    std::u16string_view text;
    int32_t code;
  };
  static constexpr Mark kMarks[] = {{u"-", 1}, {u"ln", 2}, {u"ci", 3}, {u"ch", 4}};
  const std::u16string_view f0 = Fld(0);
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
}

// --- Attribute records: the working attributes for the entities that follow -----------------

void RecordReader::ReadAttribute(const RecordRow& rec) {
  const std::u16string_view f0 = Fld(0);
  switch (rec.act) {
    case RecordAct::AttrBit:
      j.w_Attr |= rec.arg;  // adding a bit that is clear
      return;
    case RecordAct::IndPointNo: {
      int32_t length = StrLength(f0);
      static constexpr std::u16string_view kMarks[] = {u"ln", u"ci", u"ch"};
      for (const std::u16string_view mark : kMarks) {
        const int32_t p = PosOf(mark, f0);
        if (p >= 3) length = p - 3;
      }
      j.w_IPNo = ToInt(Mid(f0, 3, length));
      return;
    }
    case RecordAct::Font: {
      // The first named font is the current one.
      const std::u16string_view s = From(f0, 3);
      if (j.CurFont.empty()) j.CurFont = s;
      j.w_Font = s;
      break;
    }
    case RecordAct::Mbs:
      j.w_Mbs = zar::Mbs(ToInt(Mid(f0, 2, 1)));
      break;
    case RecordAct::PointCol:
      j.w_PtCol = ToInt(From(f0, 2));
      break;
    default:
      ReadSetting(rec.act);
      break;
  }
  j.w_CrvFl = false;
}

// The settings whose first record in the file gives the drawing's current value as well:
// layer group, layer, line colour, line type, line width and text kind.
void RecordReader::ReadSetting(RecordAct act) {
  const std::u16string_view f0 = Fld(0);
  const bool layer = act == RecordAct::LGrp || act == RecordAct::Lay;
  const bool first = SetWorking(act, layer ? HexDigitAfterKeyword(f0) : ToInt(From(f0, 2)));
  const bool value = r_FldN >= 2;  // a value after the keyword field
  switch (act) {
    case RecordAct::LGrp:
      if (value && static_cast<size_t>(j.w_LGrp) < j.LGrpStat.size())
        j.LGrpStat[static_cast<size_t>(j.w_LGrp)] = FldInt(1);
      break;
    case RecordAct::Lay:
      if (value && zar::IsLayerNo(j.w_LGrp)) {
        const size_t e = static_cast<size_t>(16 * j.w_LGrp + j.w_Lay);
        if (e < j.LayStat.size()) j.LayStat[e] = FldInt(1);
      }
      break;
    case RecordAct::LineCol:
      if (j.w_Col == 10 && value) j.w_SlCol = FldInt(1);
      break;
    case RecordAct::LineWidth:
      j.WidF = true;
      break;
    case RecordAct::TextKind:
      if (j.w_Mjs == 0 && r_FldN >= 5) ReadFreeSize(first);
      break;
    default:
      break;
  }
}

// Sets the working value of setting `act` to v, and the current value too when this is the
// setting's first record. Returns whether it was.
bool RecordReader::SetWorking(RecordAct act, int32_t v) {
  struct Setting {
    RecordAct act;
    bool TJGdata::*first;
    int32_t TJGdata::*current;
    int32_t TJGdata::*working;
  };
  static constexpr Setting kSettings[] = {
      {RecordAct::LGrp, &TJGdata::w_FlgLGrp, &TJGdata::CurLGrp, &TJGdata::w_LGrp},
      {RecordAct::Lay, &TJGdata::w_FlgLay, &TJGdata::CurLay, &TJGdata::w_Lay},
      {RecordAct::LineCol, &TJGdata::w_FlgCol, &TJGdata::CurCol, &TJGdata::w_Col},
      {RecordAct::LineType, &TJGdata::w_FlgLtp, &TJGdata::CurLtp, &TJGdata::w_Ltp},
      {RecordAct::LineWidth, &TJGdata::w_FlgWid, &TJGdata::CurWid, &TJGdata::w_Wid},
      {RecordAct::TextKind, &TJGdata::w_FlgMjs, &TJGdata::CurMjs, &TJGdata::w_Mjs},
  };
  for (const Setting& s : kSettings) {
    if (s.act != act) continue;
    const bool first = j.*s.first;
    if (first) {
      j.*s.current = v;
      j.*s.first = false;
    }
    j.*s.working = v;
    return first;
  }
  return false;
}

// Text kind 0 with its free size: width, height, spacing and colour.
void RecordReader::ReadFreeSize(bool first) {
  const double w = FldNum(1), h = FldNum(2), d = FldNum(3);
  const int32_t c = FldInt(4);
  if (first) {
    j.CurMjsW = w, j.CurMjsH = h, j.CurMjsD = d, j.CurMjsC = c;
  }
  j.w_MjsW = w, j.w_MjsH = h, j.w_MjsD = d, j.w_MjsC = c;
}

// --- Grouping records: polylines and dimension groups ---------------------------------------

void RecordReader::ReadGrouping(const RecordRow& rec) {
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

// The values of a record of kind K (RecordFields<R>::values), one field each from the host
// record's first value field on. A record read under one of several keywords (a text)
// takes the keyword's number `arg` as its first value instead.
template <EntKind K>
void RecordReader::ReadValues(RecordOf<K>& r, int32_t arg) {
  constexpr auto& values = RecordFields<RecordOf<K>>::values;
  constexpr size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(values)>>;
  constexpr HostRecord in = KindOf<K>().input;
  constexpr size_t numbered = KeywordCount(in) > 1 ? 1 : 0;
  if constexpr (numbered == 1) Get(r, std::get<0>(values)) = arg;
  [&]<size_t... v>(std::index_sequence<v...>) {
    (Take(Get(r, std::get<v + numbered>(values)), in.first + static_cast<int32_t>(v)), ...);
  }(std::make_index_sequence<count - numbered>());
}

// A record of kind K appended with its values (AppendEnt gives it what it takes from the
// working state).
template <EntKind K>
void RecordReader::ReadKind(const RecordRow& rec) {
  using enum EntKind;
  if constexpr (K == Solid3 || K == Solid4) {
    ReadHostSolid<K>();
  } else if constexpr (K == Line) {
    ReadLine();
  } else if constexpr (K == Dim) {
    ReadDimension(rec);
  } else {
    ReadValues<K>(j.AppendEnt<K>(), rec.arg);
  }
}

// A host solid of three or four corners, kept as a solid of as many corners as remain.
template <EntKind K>
void RecordReader::ReadHostSolid() {
  constexpr int corners = K == EntKind::Solid3 ? 3 : 4;
  double x[4] = {}, y[4] = {};
  for (int c = 0; c < corners; ++c) {
    x[c] = FldNum(1 + 2 * c);
    y[c] = FldNum(2 + 2 * c);
  }
  const HostSolidCorners kept = ReduceHostSolid(x, y, corners);
  if (kept.n == 2) AppendSolid<EntKind::Solid2>(x, y, kept.at);
  if (kept.n == 3) AppendSolid<EntKind::Solid3>(x, y, kept.at);
  if (kept.n == 4) AppendSolid<EntKind::Solid4>(x, y, kept.at);
}

// A solid of kind K with corners at[0], at[1], ... of x and y: its values are the corners'
// x and y in turn.
template <EntKind K>
void RecordReader::AppendSolid(const double x[], const double y[], const int at[]) {
  auto& s = j.AppendEnt<K>();
  constexpr auto& values = RecordFields<RecordOf<K>>::values;
  [&]<size_t... c>(std::index_sequence<c...>) {
    ((Get(s, std::get<2 * c>(values)) = x[at[c]], Get(s, std::get<2 * c + 1>(values)) = y[at[c]]),
     ...);
  }(std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(values)>> / 2>());
}

// Outside a dimension group a line is appended with the open polyline's number; inside one
// it is the dimension's, kept until its "cs".
void RecordReader::ReadLine() {
  if (j.w_DimFl) {
    j.SetEntAttr(j.EntSunLine.att);
    j.EntSunLine.CrvNo = 0;
    ReadValues<EntKind::Line>(j.EntSunLine, 0);
  } else {
    TZarEntLine& l = j.AppendEnt<EntKind::Line>();
    l.CrvNo = j.w_CrvFl ? j.w_CrvNo : 0;
    ReadValues<EntKind::Line>(l, 0);
  }
}

// The "cs" text of a dimension group: a dimension of the group's last line and this text.
void RecordReader::ReadDimension(const RecordRow& rec) {
  TZarEntDim& d = j.AppendEnt<EntKind::Dim>();
  d.lin = j.EntSunLine;
  d.lin.CrvNo = 0;
  j.SetEntAttr(d.txt.att);
  j.SetTextAttr(d.txt);
  ReadValues<EntKind::Text>(d.txt, rec.arg);
}

void RecordReader::ReadEntity(const RecordRow& rec) {
  // The "cs" text inside a dimension group completes the dimension.
  const EntKind kind = rec.dimText && j.w_DimFl ? EntKind::Dim : rec.kind;
  SwitchKind(kind, [&](auto tag) { ReadKind<decltype(tag)::kind>(rec); });
  j.w_Attr = 0;
  j.w_IPNo = 0;
  // A line leaves an open polyline or dimension group open; every other entity record
  // closes them.
  if (kind == EntKind::Line) return;
  j.w_CrvFl = false;
  j.w_DimFl = false;
}

}  // namespace zar

bool zar::LooksLikeExchangeFile(const ReadReport& r) { return r.header || r.skipped == 0; }
