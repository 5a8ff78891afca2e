#pragma once
// The line layer of the exchange file reader: dividing one line into fields, and the
// ordered table of the host's records that decides which record a line is (its entity
// rows come from the kind table). What a record does to the model is ZarReader.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "exchange/ZarKindTable.h"

namespace zar {

// A line keeps at most this many fields; whatever would follow them is dropped.
inline constexpr int32_t kMaxFields = 400;
using FieldEnds = std::array<size_t, kMaxFields>;

struct RecordRow;
enum class RecordAct : uint8_t;

// Applies the lines of an exchange file to a model, one after another. The field storage
// is reused from line to line: the fields of the current line stand one after another in
// r_Fld, field k ending at r_FldEnd[k]; r_FldN is their count.
class RecordReader {
 public:
  explicit RecordReader(TJGdata& model) : j(model) {}

  // Divides a line into fields and picks its record from the ordered table kRecords; each
  // family of records has its own applier.
  void ParseTempLine(std::u16string_view line);
  // The text has ended: `cut` when a zero character ended it before the end of the file.
  void EndOfText(bool cut) { j.r_Report.cut = cut; }

 private:
  void ReadHeader(const RecordRow& rec);
  void ReadTextKinds(RecordAct act);
  void ReadLayerName(RecordAct act);
  void ReadIndPoint();
  void ReadAttribute(const RecordRow& rec);
  void ReadSetting(RecordAct act);
  bool SetWorking(RecordAct act, int32_t v);
  void ReadFreeSize(bool first);
  void ReadGrouping(const RecordRow& rec);
  void ReadEntity(const RecordRow& rec);
  void ReadLine();
  void ReadDimension(const RecordRow& rec);
  template <EntKind K>
  void ReadKind(const RecordRow& rec);
  template <EntKind K>
  void ReadValues(RecordOf<K>& r, int32_t arg);
  template <EntKind K>
  void ReadHostSolid();
  template <EntKind K>
  void AppendSolid(const double x[], const double y[], const int at[]);
  // Field k of the current line as text, number and integer; empty or 0 past the last.
  std::u16string_view Fld(int32_t k) const;
  double FldNum(int32_t k) const;
  int32_t FldInt(int32_t k) const;
  // Field k into a value of the record's own type.
  void Take(double& v, int32_t k) const { v = FldNum(k); }
  void Take(int32_t& v, int32_t k) const { v = FldInt(k); }
  void Take(std::u16string& v, int32_t k) const { v = Fld(k); }

  TJGdata& j;
  std::u16string r_Fld;
  FieldEnds r_FldEnd{};
  int32_t r_FldN = 0;
};

// Divides a line into fields. The fields stand one after another in `buf` (cleared first,
// its capacity kept, so a reader that reuses it allocates nothing per line); field k runs
// from ends[k - 1] (0 for the first) to ends[k]. Returns the number of fields, 1 to 400;
// a line of separators only gives one empty field.
//  - Spaces and tabs separate fields; a run of them opens one new field, leading ones open
//    none, and a trailing one opens an empty last field.
//  - The first double quote stops the division and is dropped; the first equals sign
//    before it stops the division and stays. The rest of the line then joins the field
//    that the quote or equals sign stands in, spaces and quotes included.
//  - Code units below U+0020 other than a separating tab are dropped everywhere.
int32_t DivideFields(std::u16string_view line, std::u16string& buf, FieldEnds& ends);

// How a row's keyword is compared with the first field of a line.
enum class KeyMatch : uint8_t {
  Whole,     // the first field is the keyword
  Leading,   // the first field begins with the keyword; a value follows in the same field
  Anywhere,  // the keyword stands anywhere in the first field
  Any,       // every first field
};

// The row's condition on the number of fields n of the line, keyword field included, is
// the kind table's FieldCount.

// What a record does, by family: each family's actions stand together, in this order.
enum class RecordAct : uint8_t {
  // Header: the drawing's description; the working state stays as it is.
  DrawingFile, Jikukaku, LGrpScale, SheetSize, MjsW, MjsH, MjsD, MjsC, Zusun, Area, Rgb,
  LGrpName, LayName, IndPoint,
  // Attribute: the working attributes of the entities that follow.
  LGrp, Lay, LineCol, LineType, LineWidth, Font, TextKind, Mbs, AttrBit, PointCol, IndPointNo,
  // Grouping: polylines and dimension groups.
  PolyLine, DimGroup, GroupEnd,
  // Entity: appends an entity of the row's kind (a line inside a dimension group is kept
  // for the dimension).
  Entity,
};

enum class RecordFamily : uint8_t { Header, Attribute, Grouping, Entity };

constexpr RecordFamily FamilyOf(RecordAct act) {
  if (act < RecordAct::LGrp) return RecordFamily::Header;
  if (act < RecordAct::PolyLine) return RecordFamily::Attribute;
  if (act < RecordAct::Entity) return RecordFamily::Grouping;
  return RecordFamily::Entity;
}

struct RecordRow {
  std::u16string_view key;
  KeyMatch match;
  FieldCount count;
  int32_t n;
  RecordAct act;
  int32_t arg;  // the bit of "z1".."z5", the keyword number of an entity record
  EntKind kind{};  // the kind that an entity record appends
  // Inside a dimension group the record appends a dimension instead (the "cs" text).
  bool dimText = false;
};

// The records other than entities in the order in which they are tried; the first row
// that a line satisfies decides. Rows of one keyword differ in their field counts, and a
// keyword that begins with another one's ("lgn" and "lg", "cn$" and "cn") comes first, else
// it is never chosen.
inline constexpr RecordRow kOtherRecords[] = {
    {u"file=", KeyMatch::Anywhere, FieldCount::Any, 0, RecordAct::DrawingFile, 0},
    {u"hk", KeyMatch::Whole, FieldCount::AtLeast, 2, RecordAct::Jikukaku, 0},
    {u"hs", KeyMatch::Whole, FieldCount::AtLeast, 17, RecordAct::LGrpScale, 0},
    {u"hzs", KeyMatch::Whole, FieldCount::AtLeast, 3, RecordAct::SheetSize, 0},
    {u"hcw", KeyMatch::Whole, FieldCount::AtLeast, 11, RecordAct::MjsW, 0},
    {u"hch", KeyMatch::Whole, FieldCount::AtLeast, 11, RecordAct::MjsH, 0},
    {u"hcd", KeyMatch::Whole, FieldCount::AtLeast, 11, RecordAct::MjsD, 0},
    {u"hcc", KeyMatch::Whole, FieldCount::AtLeast, 11, RecordAct::MjsC, 0},
    {u"bz", KeyMatch::Whole, FieldCount::Any, 0, RecordAct::Zusun, 0},
    {u"hn", KeyMatch::Whole, FieldCount::AtLeast, 5, RecordAct::Area, 0},
    {u"hrgb", KeyMatch::Whole, FieldCount::AtLeast, 9, RecordAct::Rgb, 0},
    {u"lgn", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::LGrpName, 0},
    {u"lyn", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::LayName, 0},
    {u"lg", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::LGrp, 0},
    {u"ly", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::Lay, 0},
    {u"lc", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::LineCol, 0},
    {u"lt", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::LineType, 0},
    {u"lw", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::LineWidth, 0},
    {u"cn$", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::Font, 0},
    {u"cn", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::TextKind, 0},
    {u"cc", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::Mbs, 0},
    {u"z1", KeyMatch::Whole, FieldCount::Any, 0, RecordAct::AttrBit, 1},
    {u"z2", KeyMatch::Whole, FieldCount::Any, 0, RecordAct::AttrBit, 2},
    {u"z3", KeyMatch::Whole, FieldCount::Any, 0, RecordAct::AttrBit, 4},
    {u"z4", KeyMatch::Whole, FieldCount::Any, 0, RecordAct::AttrBit, 8},
    {u"z5", KeyMatch::Whole, FieldCount::Any, 0, RecordAct::AttrBit, 16},
    {u"pn", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::PointCol, 0},
    {u"pl", KeyMatch::Whole, FieldCount::Any, 0, RecordAct::PolyLine, 0},
    {u"msg", KeyMatch::Whole, FieldCount::Any, 0, RecordAct::DimGroup, 0},
    {u"#", KeyMatch::Whole, FieldCount::Any, 0, RecordAct::GroupEnd, 0},
    {u"hp", KeyMatch::Leading, FieldCount::AtLeast, 3, RecordAct::IndPoint, 0},
    {u"hhp", KeyMatch::Leading, FieldCount::Any, 0, RecordAct::IndPointNo, 0},
};

namespace detail {

// Whether keyword w of an entity record makes a dimension inside a dimension group: some
// kind is read only there, under the same keyword.
constexpr bool DimensionKeyword(std::u16string_view w) {
  bool dim = false;
  ForEachKind([&](const auto& row) {
    const HostRecord& in = row.input;
    for (int32_t k = 0; k < KeywordCount(in); ++k)
      dim = dim || (in.inDimGroup && Keyword(in, k) == w);
  });
  return dim;
}

// One row per keyword of every kind that is not read only inside a dimension group, in kind
// order; a kind without keyword (the line: four fields that no keyword took) comes last,
// after every keyword has had its chance.
template <class F>
constexpr void ForEachEntityRow(F&& f) {
  for (const bool keyless : {false, true}) {
    ForEachKind([&](const auto& row) {
      const HostRecord& in = row.input;
      if (in.inDimGroup || in.keywords.empty() != keyless) return;
      if (keyless) {
        f(RecordRow{u"", KeyMatch::Any, in.count, in.n, RecordAct::Entity, 0, row.kind});
        return;
      }
      for (int32_t k = 0; k < KeywordCount(in); ++k)
        f(RecordRow{Keyword(in, k), KeyMatch::Whole, in.count, in.n, RecordAct::Entity, k,
                    row.kind, DimensionKeyword(Keyword(in, k))});
    });
  }
}

constexpr size_t EntityRowCount() {
  size_t n = 0;
  ForEachEntityRow([&](const RecordRow&) { ++n; });
  return n;
}

constexpr auto AllRecords() {
  constexpr size_t others = std::size(kOtherRecords);
  std::array<RecordRow, others + EntityRowCount()> rows{};
  size_t k = 0;
  for (const RecordRow& r : kOtherRecords) rows[k++] = r;
  ForEachEntityRow([&](const RecordRow& r) { rows[k++] = r; });
  return rows;
}

}  // namespace detail

// Every record in the order in which they are tried: the others, then the entities'.
inline constexpr auto kRecords = detail::AllRecords();

namespace detail {
// A kind read only inside a dimension group is read from the row of its keyword, which must
// ask for the same number of fields.
constexpr bool DimensionRowsAgree() {
  bool ok = true;
  ForEachKind([&](const auto& kind) {
    if (!kind.input.inDimGroup) return;
    for (const RecordRow& r : kRecords)
      if (r.dimText) ok = ok && r.count == kind.input.count && r.n == kind.input.n;
  });
  return ok;
}
static_assert(DimensionRowsAgree());
}  // namespace detail

inline constexpr int32_t kRecordCount = static_cast<int32_t>(std::size(kRecords));

constexpr bool KeyMatches(const RecordRow& r, std::u16string_view f0) {
  switch (r.match) {
    case KeyMatch::Whole:
      return f0 == r.key;
    case KeyMatch::Leading:
      return f0.substr(0, r.key.size()) == r.key;
    case KeyMatch::Anywhere:
      return f0.find(r.key) != std::u16string_view::npos;
    case KeyMatch::Any:
      return true;
  }
  return false;
}

constexpr bool CountMatches(const RecordRow& r, int32_t n) {
  switch (r.count) {
    case FieldCount::Any:
      return true;
    case FieldCount::Exactly:
      return n == r.n;
    case FieldCount::AtLeast:
      return n >= r.n;
  }
  return false;
}

constexpr bool RowMatches(const RecordRow& r, std::u16string_view f0, int32_t n) {
  return KeyMatches(r, f0) && CountMatches(r, n);
}

// The row chosen by trying every row in order; -1 when none holds.
constexpr int32_t FindRecordInOrder(std::u16string_view f0, int32_t n) {
  for (int32_t r = 0; r < kRecordCount; ++r)
    if (RowMatches(kRecords[static_cast<size_t>(r)], f0, n)) return r;
  return -1;
}

namespace detail {

// Rows by the first character of their keyword, each bucket in table order. Only the
// first row ("file=" anywhere) and the last (any four fields) match without that
// character; they are tried before and after the bucket.
struct RecordIndex {
  std::array<uint8_t, 129> start{};  // bucket of character c: rows[start[c]] .. rows[start[c + 1] - 1]
  std::array<uint8_t, kRecordCount> rows{};
};

constexpr RecordIndex BuildRecordIndex() {
  RecordIndex ix;
  size_t k = 0;
  for (size_t c = 0; c < 128; ++c) {
    ix.start[c] = static_cast<uint8_t>(k);
    for (int32_t r = 1; r + 1 < kRecordCount; ++r)
      if (kRecords[static_cast<size_t>(r)].key[0] == c) ix.rows[k++] = static_cast<uint8_t>(r);
  }
  ix.start[128] = static_cast<uint8_t>(k);
  return ix;
}

constexpr bool IndexCoversTable() {
  if (kRecords[0].match != KeyMatch::Anywhere) return false;
  if (kRecords[kRecordCount - 1].match != KeyMatch::Any) return false;
  for (int32_t r = 1; r + 1 < kRecordCount; ++r) {
    const RecordRow& row = kRecords[static_cast<size_t>(r)];
    if (row.match != KeyMatch::Whole && row.match != KeyMatch::Leading) return false;
    if (row.key.empty() || row.key[0] >= 128) return false;
  }
  return true;
}

static_assert(IndexCoversTable(), "every middle row needs a keyword with an ASCII first character");
inline constexpr RecordIndex kRecordIndex = BuildRecordIndex();
static_assert(kRecordIndex.start[128] == kRecordCount - 2);

}  // namespace detail

// The row that decides a line with first field f0 and n fields, or -1: the same choice as
// FindRecordInOrder, looking only at rows that can match f0's first character.
constexpr int32_t FindRecord(std::u16string_view f0, int32_t n) {
  if (RowMatches(kRecords[0], f0, n)) return 0;
  if (!f0.empty() && f0[0] < 128) {
    const auto& ix = detail::kRecordIndex;
    for (size_t k = ix.start[f0[0]]; k < ix.start[f0[0] + 1u]; ++k)
      if (RowMatches(kRecords[ix.rows[k]], f0, n)) return ix.rows[k];
  }
  if (RowMatches(kRecords[kRecordCount - 1], f0, n)) return kRecordCount - 1;
  return -1;
}

}  // namespace zar
