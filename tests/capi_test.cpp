// The C interface against the C++ library: the same model, the same lines, the same bytes,
// on every kind; and every bad argument a status. Linked against the shared library.
#include <tz37/tz37.h>

#include <gtest/gtest.h>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarRecolour.h>
#include <tz37/exchange/ZarToolKit.h>
#include <tz37/util/MyFunc.h>
#include <tz37/version.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "capi/Utf8.h"

// Holds the C interface to the C++ library by doing the same work on both sides and comparing
// kinds, fields, output lines and saved bytes. The CApi fixture writes one file with every kind of
// entity and reads it into a TJGdata and a C model, so that an index means the same entity in
// both. Tests then edit or send through each side and compare the UTF-8 lines that CppLines() and
// CLines() collect. Tables of rows cover refused arguments, where the status, the message and the
// unchanged model count. Tests that need other input build or read models of their own.
extern "C" int capi_c99_replace(const char* in, const char* out, double dx, double dy);
// Both functions live in a unit compiled as C, so they need C linkage here; under C++ name
// mangling the linker would not find them.
extern "C" int capi_c99_recolour(const char* in, const char* out, int32_t from, int32_t to);

namespace {

using Lines = std::vector<std::string>;

// Every kind, two polylines, a text style, "bz", and a circle whose radius is no radius.
const std::string kEveryKind =
    "\xEF\xBB\xBF"
    "bz\r\nlg1\r\nly2\r\nlc3\r\nlt2\r\nlw1\r\n"
    "pl\r\n0 0 10 0\r\n10 0 10 10\r\n#\r\n"
    "5 5 6 6\r\n"
    "ci 1 2 3\r\n"
    "ci 1 2 3 0 90 1 0\r\n"
    "cn0 2.5 2.5 0 7\r\ncc2\r\ncn\"$ＭＳ 明朝\r\n"
    "ch 0 0 1 0 \"文字 と 空白\r\n"
    "pn6\r\npt 1 1\r\n"
    "pt 2 2 1.5 45 3\r\n"
    "msg\r\n0 0 3 4\r\ncs 1 1 1 0 \"5\r\n"
    "BL 3 4 \"部品\r\n"
    "lc10 255\r\n"
    "sl 0 0 1 0\r\n"
    "sl 0 0 1 0 1 1\r\n"
    "sl 0 0 1 0 1 1 0 1\r\n"
    "sc 0 0 5 1 0 0 90 0\r\n"
    "se 0 0 5 1 0 0 90 100\r\n"
    "so 0 0 5 1 0 0 90 2\r\n"
    "sg 0 0 5 1 0 0 90 2\r\n"
    "lc4\r\npl\r\n20 0 30 0\r\n30 0 30 5\r\n#\r\n"
    "z1\r\nci 0 0 0\r\n";

// The C++ model holds its text in UTF-16 and the C interface hands out UTF-8, so the C++ side is
// encoded before the two are compared.
std::string Utf8(const std::u16string& s) { return tz37capi::EncodeUtf8(s); }
// u8string() gives char8_t units in C++20, which do not convert to the char strings that the C
// interface takes; the bytes are copied one by one, unchanged.
std::string Utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The number of lines is t_MemN, which is read here in place of the size of t_Mem.
Lines CppLines(const TJGdata& jg) {
  Lines out;
  for (int32_t i = 0; i < jg.t_MemN; ++i) out.push_back(Utf8(jg.t_Mem[static_cast<size_t>(i)]));
  return out;
}

// Copies each line into a string, so the result stays valid when a later call changes the model.
// It is meant for a model that buffers its output: a streamed one returns null for a line, and a
// string cannot be made from null.
Lines CLines(tz37_model* m) {
  Lines out;
  for (int32_t i = 0; i < tz37_output_count(m); ++i) out.push_back(tz37_output_line(m, i));
  return out;
}

struct ModelDeleter {
  void operator()(tz37_model* m) const { tz37_model_free(m); }
};
using Model = std::unique_ptr<tz37_model, ModelDeleter>;

// The fixture read both ways: the C++ model and the C one.
class CApi : public ::testing::Test {
 protected:
  // Reads the same file on both sides. A failed ASSERT in SetUp() keeps the test body from
  // running, so the tests may rely on both models being filled.
  void SetUp() override {
    file = dir.path() / "every kind.zar";
    tztest::WriteBytes(file, kEveryKind);
    ASSERT_TRUE(jg.OpenTempFile(file.u16string()));
    m.reset(tz37_model_new());
    ASSERT_EQ(tz37_read(m.get(), Utf8(file).c_str()), TZ37_OK) << tz37_last_error(m.get());
  }
  // The index entry of the first entity of a kind.
  int32_t First(int kind) const {
    for (int32_t i = 0; i < jg.EntN; ++i)
      if (jg.EntNo[static_cast<size_t>(i)].yn == kind) return i;
    // The tests pass the result on without looking at it, which holds as long as kEveryKind has
    // each of the kinds 1 to 15. With -1 the C calls would answer TZ37_NO_SUCH_ENTITY.
    return -1;
  }
  tztest::ScratchDir dir;
  std::filesystem::path file;
  TJGdata jg;
  // Declared last and therefore destroyed first: the C model is freed while the scratch folder
  // with its file still exists.
  Model m;
};

TEST_F(CApi, TheIndexKindsAndCountsAreTheModels) {
  // An ASSERT, because the loops below run to the count of the C++ model and ask the C model for
  // the same indices.
  ASSERT_EQ(tz37_entity_count(m.get()), jg.EntN);
  std::vector<int> kinds;
  for (int32_t i = 0; i < jg.EntN; ++i) {
    const TZarEntNo e = jg.EntNo[static_cast<size_t>(i)];
    EXPECT_EQ(tz37_entity_kind(m.get(), i), e.yn) << i;
    EXPECT_EQ(tz37_entity_position(m.get(), i), e.no) << i;
    kinds.push_back(e.yn);
  }
  // Guards the fixture itself: a kind dropped from kEveryKind would leave other tests without an
  // entity to work on. The name of each kind must also lead back to its number.
  for (int k = 1; k <= 15; ++k) {
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << "no kind " << k;
    EXPECT_EQ(tz37_kind_number(tz37_kind_name(k)), k);
  }
  // The C interface counts by kind number, the C++ model keeps one count for each record type;
  // this table pairs the two.
  const std::map<int, int32_t> counts = {
      {1, jg.EntLineN}, {2, jg.EntCircN}, {3, jg.EntArcN},   {4, jg.EntTextN},
      {5, jg.EntPntN},  {6, jg.EntMarkN}, {7, jg.EntDimN},   {8, jg.EntBlkN},
      {9, jg.EntSld2N}, {10, jg.EntSld3N}, {11, jg.EntSld4N}, {12, jg.EntSldCN},
      {13, jg.EntSldEN}, {14, jg.EntSldON}, {15, jg.EntSldGN}};
  for (const auto& [k, n] : counts) EXPECT_EQ(tz37_kind_count(m.get(), k), n) << k;
  EXPECT_EQ(tz37_block_count(m.get()), 1);
  EXPECT_STREQ(tz37_kind_name(4), "Text");
  EXPECT_STREQ(tz37_kind_name(15), "SolidG");
  // One before the first entry, one past the last, and the largest index. Kind numbers start at 1,
  // so 0 can stand for no entity, while position 0 is a real one and needs -1.
  for (int32_t i : {-1, jg.EntN, INT32_MAX}) {
    EXPECT_EQ(tz37_entity_kind(m.get(), i), 0);
    EXPECT_EQ(tz37_entity_position(m.get(), i), -1);
  }
  EXPECT_EQ(tz37_kind_name(0), nullptr);
  EXPECT_EQ(tz37_kind_name(16), nullptr);
  // Names are matched with their case: the kind is called "Line", and "line" gives 0.
  EXPECT_EQ(tz37_kind_number("line"), 0);
}

TEST_F(CApi, SendableIsTheLibrarysRule) {
  // The block and the circle of radius 0 are left out, everything else is sent.
  const int32_t out = jg.EntN - zar::CountRecolour(jg).entities;
  EXPECT_EQ(out, 2);
  EXPECT_EQ(tz37_unsendable_count(m.get()), out);
  int32_t sendable = 0;
  // tz37_entity_sendable() returns 1 or 0, so the sum is the number of entities that a send takes,
  // and it has to agree with the total less those left out.
  for (int32_t i = 0; i < jg.EntN; ++i) {
    const int s = tz37_entity_sendable(m.get(), i);
    sendable += s;
    if (tz37_entity_kind(m.get(), i) == 8) {
      EXPECT_EQ(s, 0);
    }
  }
  EXPECT_EQ(tz37_entity_sendable(m.get(), jg.EntN - 1), 0);  // the circle of radius 0
  EXPECT_EQ(sendable, jg.EntN - out);
  // Sendability follows the fields as they stand.
  ASSERT_EQ(tz37_set_number(m.get(), jg.EntN - 1, "cr", 2.0), TZ37_OK);
  EXPECT_EQ(tz37_entity_sendable(m.get(), jg.EntN - 1), 1);
  EXPECT_EQ(tz37_unsendable_count(m.get()), out - 1);
}

// A value for integer field `k` of a kind, different for every field of the kind as far as
// its range lets it be.
int32_t Distinct(int kind, const std::string& name, int k) {
  // Keeps what follows the last dot: "lin.att.Lay" becomes "Lay". For a name without a dot rfind()
  // gives npos, and npos + 1 wraps to 0, so the whole name remains.
  const std::string last = name.substr(name.rfind('.') + 1);
  // The setters refuse values outside a field's range, so k is folded into it: field 17 gets layer
  // 1. Two such fields of one kind may therefore get the same value.
  if (last == "LGrp" || last == "Lay") return k % 16;
  // Colour 100 is refused and 101 is taken. The largest kind has 38 fields, so the highest value
  // here is 138, well below 357, the next one refused.
  if (last == "Col") return 101 + k;
  if (last == "Attr") return k % 32;
  if (last == "no") return k % 10;
  if (last == "cc") return k % 9;
  if (last == "cn") return k % 11;
  // Covers the accepted codes from -7 to 11: k = 0 gives -7 and k = 18 gives 11.
  if (last == "cod") return k % 19 - 7;
  // Kind 12 takes 0, 5, 100 and -1, kind 13 takes 0 and 100. Each gets one that it accepts, and -1
  // would be refused for kind 13.
  if (last == "fl") return kind == 12 ? -1 : 100;
  return 100 + k;
}

// Every field of every kind, by the names the listing gives: each reads the record's own
// member (checked on one field of each type per kind against the C++ record), and no two
// names share a member.
TEST_F(CApi, FieldsByNameAreTheRecordsMembers) {
  // The C++ member is returned as a double whatever its type. A double holds every int32_t
  // exactly, so integers and numbers go through one comparison.
  struct Probe {
    int kind;
    const char* field;
    std::function<double(const TJGdata&)> cpp;
  };
  const std::vector<Probe> probes = {
      {1, "x2", [](const TJGdata& j) { return j.EntLine[0].x2; }},
      {1, "CrvNo", [](const TJGdata& j) { return j.EntLine[0].CrvNo; }},
      {1, "att.Lay", [](const TJGdata& j) { return j.EntLine[0].att.Lay; }},
      {2, "cr", [](const TJGdata& j) { return j.EntCirc[0].cr; }},
      {3, "ea", [](const TJGdata& j) { return j.EntArc[0].ea; }},
      {4, "mh", [](const TJGdata& j) { return j.EntText[0].mh; }},
      {4, "cc", [](const TJGdata& j) { return j.EntText[0].cc; }},
      {4, "att.Col", [](const TJGdata& j) { return j.EntText[0].att.Col; }},
      {5, "py", [](const TJGdata& j) { return j.EntPnt[0].py; }},
      {6, "bai", [](const TJGdata& j) { return j.EntMark[0].bai; }},
      {6, "cod", [](const TJGdata& j) { return j.EntMark[0].cod; }},
      {7, "lin.y2", [](const TJGdata& j) { return j.EntDim[0].lin.y2; }},
      {7, "txt.x1", [](const TJGdata& j) { return j.EntDim[0].txt.x1; }},
      {7, "txt.no", [](const TJGdata& j) { return j.EntDim[0].txt.no; }},
      {7, "lin.att.Ltp", [](const TJGdata& j) { return j.EntDim[0].lin.att.Ltp; }},
      {8, "px", [](const TJGdata& j) { return j.EntBlk[0].px; }},
      {9, "x2", [](const TJGdata& j) { return j.EntSld2[0].x2; }},
      {9, "Color", [](const TJGdata& j) { return j.EntSld2[0].Color; }},
      {10, "y3", [](const TJGdata& j) { return j.EntSld3[0].y3; }},
      {11, "y4", [](const TJGdata& j) { return j.EntSld4[0].y4; }},
      {12, "da", [](const TJGdata& j) { return j.EntSldC[0].da; }},
      {13, "fl", [](const TJGdata& j) { return j.EntSldE[0].fl; }},
      {14, "ri", [](const TJGdata& j) { return j.EntSldO[0].ri; }},
      {15, "cr", [](const TJGdata& j) { return j.EntSldG[0].cr; }},
  };
  auto first = [&](int kind) { return First(kind); };
  for (const Probe& p : probes) {
    const int32_t i = first(p.kind);
    double got = 0;
    int32_t n = 0;
    // The table does not say which type a field has. The number is tried first; an integer field
    // refuses that call, and the integer getter has to succeed instead.
    if (tz37_get_number(m.get(), i, p.field, &got) != TZ37_OK) {
      ASSERT_EQ(tz37_get_integer(m.get(), i, p.field, &n), TZ37_OK) << p.field;
      got = n;
    }
    EXPECT_EQ(got, p.cpp(jg)) << tz37_kind_name(p.kind) << "." << p.field;
  }
  const char* text = nullptr;
  ASSERT_EQ(tz37_get_text(m.get(), first(4), "st", &text), TZ37_OK);
  EXPECT_EQ(text, Utf8(jg.EntText[0].st));
  ASSERT_EQ(tz37_get_text(m.get(), first(4), "fo", &text), TZ37_OK);
  EXPECT_EQ(text, Utf8(jg.EntText[0].fo));
  ASSERT_EQ(tz37_get_text(m.get(), first(8), "nam", &text), TZ37_OK);
  EXPECT_STREQ(text, "部品");

  // Write a distinct value into every field of one entity of each kind, then read them all.
  for (int kind = 1; kind <= 15; ++kind) {
    // One entity stands for its kind, since the fields are the same for every entity of it.
    const int32_t i = first(kind);
    const int n = tz37_field_count(kind);
    // Without this a kind that lists no fields would pass, as both loops would have nothing to do.
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k) {
      const char* name;
      int type, role;
      ASSERT_EQ(tz37_field_info(kind, k, &name, &type, &role), TZ37_OK);
      int st = TZ37_OK;
      // Halves are exact in a double, so the value read back can be compared with EXPECT_EQ, and
      // the fraction shows that nothing was cut to an integer on the way.
      if (type == TZ37_NUMBER) st = tz37_set_number(m.get(), i, name, 100.5 + k);
      if (type == TZ37_INTEGER) st = tz37_set_integer(m.get(), i, name, Distinct(kind, name, k));
      if (type == TZ37_TEXT) st = tz37_set_text(m.get(), i, name, ("字 " + std::to_string(k)).c_str());
      EXPECT_EQ(st, TZ37_OK) << tz37_kind_name(kind) << "." << name;
    }
    // A second loop, after all the writes. If x1 and x2 of a line shared a member, x1 would be
    // written as 108.5 and then overwritten with 110.5, and the mismatch shows here. Reading
    // straight after each write would miss it.
    for (int k = 0; k < n; ++k) {
      const char* name;
      int type;
      tz37_field_info(kind, k, &name, &type, nullptr);
      double d = 0;
      int32_t v = 0;
      const char* s = nullptr;
      if (type == TZ37_NUMBER) {
        EXPECT_EQ(tz37_get_number(m.get(), i, name, &d), TZ37_OK);
        EXPECT_EQ(d, 100.5 + k) << tz37_kind_name(kind) << "." << name;
      } else if (type == TZ37_INTEGER) {
        EXPECT_EQ(tz37_get_integer(m.get(), i, name, &v), TZ37_OK);
        EXPECT_EQ(v, Distinct(kind, name, k)) << tz37_kind_name(kind) << "." << name;
      } else {
        EXPECT_EQ(tz37_get_text(m.get(), i, name, &s), TZ37_OK);
        EXPECT_EQ(std::string(s), "字 " + std::to_string(k)) << tz37_kind_name(kind) << "." << name;
      }
    }
  }
}

TEST(CApiFields, TheListingFollowsTheRecords) {
  std::vector<std::string> line, dim;
  for (int k = 0; k < tz37_field_count(1); ++k) {
    const char* name;
    tz37_field_info(1, k, &name, nullptr, nullptr);
    line.push_back(name);
  }
  // The order is part of what is checked: the seven attributes, CrvNo, then the coordinates. That
  // makes twelve names, so 12 is the first index past the end further down.
  EXPECT_EQ(line, (std::vector<std::string>{"att.IPNo", "att.LGrp", "att.Lay", "att.Col",
                                            "att.Ltp", "att.Wid", "att.Attr", "CrvNo", "x1",
                                            "y1", "x2", "y2"}));
  // Keyed by name, so a name listed twice would collapse into one entry and the total would fall
  // short of 38.
  std::map<std::string, std::pair<int, int>> d;
  for (int k = 0; k < tz37_field_count(7); ++k) {
    const char* name;
    int type, role;
    tz37_field_info(7, k, &name, &type, &role);
    d[name] = {type, role};
  }
  EXPECT_EQ(d.size(), 7u + 12u + 19u);  // its block, its line's fields, its text's
  EXPECT_EQ(d["lin.x1"], std::make_pair(TZ37_NUMBER, TZ37_ROLE_X));
  // The second point of a text is a vector, not a place in the drawing. The role tells them apart,
  // and a tool that shifts positions must leave this one alone.
  EXPECT_EQ(d["txt.y2"], std::make_pair(TZ37_NUMBER, TZ37_ROLE_VECTOR_Y));
  EXPECT_EQ(d["txt.st"], std::make_pair(TZ37_TEXT, TZ37_ROLE_TEXT));
  EXPECT_EQ(d["lin.att.Col"], std::make_pair(TZ37_INTEGER, TZ37_ROLE_ATTRIBUTE));
  EXPECT_EQ(d["att.Attr"], std::make_pair(TZ37_INTEGER, TZ37_ROLE_ATTRIBUTE));
  // Kinds 12/13 and 14/15 share their records; the block has its name.
  EXPECT_EQ(tz37_field_count(12), tz37_field_count(13));
  EXPECT_EQ(tz37_field_count(14), tz37_field_count(15));
  // Shows when the name is written: the valid call replaces it with "nam", and the four refused
  // calls after it must leave "nam" standing. Null is accepted for the type and the role when the
  // caller does not want them.
  const char* name = "unchanged";
  EXPECT_EQ(tz37_field_info(8, tz37_field_count(8) - 1, &name, nullptr, nullptr), TZ37_OK);
  EXPECT_STREQ(name, "nam");
  EXPECT_EQ(tz37_field_info(0, 0, &name, nullptr, nullptr), TZ37_WRONG_KIND);
  EXPECT_EQ(tz37_field_info(16, 0, &name, nullptr, nullptr), TZ37_WRONG_KIND);
  EXPECT_EQ(tz37_field_info(1, 12, &name, nullptr, nullptr), TZ37_NO_SUCH_FIELD);
  EXPECT_EQ(tz37_field_info(1, -1, &name, nullptr, nullptr), TZ37_NO_SUCH_FIELD);
  EXPECT_STREQ(name, "nam");
  EXPECT_EQ(tz37_field_count(0), 0);
}

// tz37_move moves exactly the fields whose role is a position, as MoveEntities does.
TEST_F(CApi, MoveMovesThePositionsAsTheLibraryDoes) {
  struct Value {
    int32_t i;
    std::string name;
    int role;
    double v;
  };
  // Records every number field of every entity before the move, whatever its role, so that a field
  // moved by mistake is noticed as well as one forgotten.
  std::vector<Value> before;
  for (int32_t i = 0; i < jg.EntN; ++i) {
    const int kind = tz37_entity_kind(m.get(), i);
    for (int k = 0; k < tz37_field_count(kind); ++k) {
      const char* name;
      int type, role;
      tz37_field_info(kind, k, &name, &type, &role);
      double v;
      // The value is read only for number fields, and stored only when that succeeded; the order
      // of the conditions keeps an unset v out of the list.
      if (type == TZ37_NUMBER && tz37_get_number(m.get(), i, name, &v) == TZ37_OK)
        before.push_back({i, name, role, v});
    }
  }
  ASSERT_EQ(tz37_move(m.get(), -0.5, 1e15), TZ37_OK);
  for (const Value& b : before) {
    double v;
    ASSERT_EQ(tz37_get_number(m.get(), b.i, b.name.c_str(), &v), TZ37_OK);
    // Only the two position roles change. Radii, angles, heights and vectors must come back
    // exactly as they were. The expected sum uses the same double addition as a plain move, so no
    // tolerance is needed.
    const double want = b.role == TZ37_ROLE_X ? b.v + -0.5 : b.role == TZ37_ROLE_Y ? b.v + 1e15 : b.v;
    EXPECT_EQ(v, want) << b.i << " " << b.name;
  }
  zar::MoveEntities(jg, -0.5, 1e15);
  jg.S_Init();
  // Seven times -1 and a final 0 is the C++ way of overriding nothing, the counterpart of the null
  // pointer passed to tz37_send_all() below.
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_EQ(tz37_init(m.get()), TZ37_OK);
  ASSERT_EQ(tz37_send_all(m.get(), nullptr, 1), TZ37_OK);
  EXPECT_EQ(CLines(m.get()), CppLines(jg));
  // A distance that is not finite would turn every position into NaN or infinity, so it is
  // refused.
  EXPECT_EQ(tz37_move(m.get(), NAN, 0), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_move(m.get(), 0, INFINITY), TZ37_BAD_ARGUMENT);
}

// Every send of the C interface gives the lines of its C++ counterpart, edited fields and
// overrides included.
TEST_F(CApi, SendsGiveTheLinesOfTheirCppCounterparts) {
  // The same edits both ways: by name, and by member.
  ASSERT_EQ(tz37_set_integer(m.get(), 0, "att.Col", 7), TZ37_OK);
  // The C call takes an index entry, while EntLine is indexed by position among the lines.
  // EntNo[0].no translates the one into the other; using the entry number directly is right only
  // by chance.
  jg.EntLine[static_cast<size_t>(jg.EntNo[0].no)].att.Col = 7;
  const int32_t dim = First(7);
  ASSERT_EQ(tz37_set_text(m.get(), dim, "txt.st", "五 mm"), TZ37_OK);
  jg.EntDim[0].txt.st = u"五 mm";
  ASSERT_EQ(tz37_set_number(m.get(), dim, "lin.x2", 9), TZ37_OK);
  jg.EntDim[0].lin.x2 = 9;

  // The eight overrides follow the order of the S_Ent arguments, where -1 leaves a value as it is.
  // The second array sets just two of them, 10 in the third place and the colour 0x00FF00 in the
  // last.
  const int32_t over[8] = {3, 4, 5, 6, 7, 8, 2, 0x123456};
  const int32_t solid[8] = {-1, -1, 10, -1, -1, -1, -1, 0x00FF00};
  std::vector<unsigned char> flags(static_cast<size_t>(jg.EntN));
  // Leaves out the entries 1, 4, 7 and so on. Entry 1 is the second segment of the first polyline,
  // so the kept sends also meet a polyline with a part missing.
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = i % 3 != 1;
  const auto keep = [&](int32_t i) { return flags[static_cast<size_t>(i)] != 0; };
  struct Case {
    const char* name;
    std::function<int(tz37_model*)> c;
    std::function<void(TJGdata&)> cpp;
  };
  const std::vector<Case> cases = {
      {"all", [](tz37_model* x) { return tz37_send_all(x, nullptr, 0); },
       [](TJGdata& j) { j.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0); }},
      {"all, polylines whole", [](tz37_model* x) { return tz37_send_all(x, nullptr, 1); },
       [](TJGdata& j) { j.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0); }},
      {"all, overrides", [&](tz37_model* x) { return tz37_send_all(x, over, 1); },
       [&](TJGdata& j) { j.S_EntAllp(3, 4, 5, 6, 7, 8, 2, 0x123456); }},
      {"all, solid colour", [&](tz37_model* x) { return tz37_send_all(x, solid, 0); },
       [&](TJGdata& j) { j.S_EntAll(-1, -1, 10, -1, -1, -1, -1, 0x00FF00); }},
      {"kept", [&](tz37_model* x) { return tz37_send_kept(x, flags.data(), flags.size(), nullptr, 0); },
       [&](TJGdata& j) { j.S_EntIf(keep, -1, -1, -1, -1, -1, -1, -1, 0); }},
      {"kept, whole, overrides",
       [&](tz37_model* x) { return tz37_send_kept(x, flags.data(), flags.size(), over, 1); },
       [&](TJGdata& j) { j.S_EntIfp(keep, 3, 4, 5, 6, 7, 8, 2, 0x123456); }},
      {"callback",
       [&](tz37_model* x) {
         // A C callback has no captures, so the flags travel through the user pointer. The
         // function gets an index entry and returns nonzero to keep it, reading the same bytes
         // that tz37_send_kept() gets as an array.
         return tz37_send_if(
             x, [](void* u, int32_t i) { return static_cast<int>((*static_cast<std::vector<unsigned char>*>(u))[static_cast<size_t>(i)]); },
             &flags, nullptr, 1);
       },
       [&](TJGdata& j) { j.S_EntIfp(keep, -1, -1, -1, -1, -1, -1, -1, 0); }},
      {"one by one",
       [&](tz37_model* x) {
         // The block insertion is skipped because tz37_send_one() refuses it with TZ37_WRONG_KIND,
         // as a later test expects; any other refusal ends the case with -1.
         for (int32_t i = 0; i < tz37_entity_count(x); ++i)
           if (tz37_entity_kind(x, i) != 8 && tz37_send_one(x, i, over, 0) != TZ37_OK) return -1;
         return 0;
       },
       [&](TJGdata& j) {
         // Here the block insertion is passed too, unlike in the C loop above. The lines agree
         // only because S_EntOne() sends nothing for it.
         for (int32_t i = 0; i < j.EntN; ++i) j.S_EntOne(i, 3, 4, 5, 6, 7, 8, 2, 0x123456);
       }},
      {"one by one, polylines whole",
       [&](tz37_model* x) { return tz37_send_one(x, 0, nullptr, 1) | tz37_send_one(x, 3, nullptr, 1); },
       [&](TJGdata& j) {
         j.S_EntOnep(0, -1, -1, -1, -1, -1, -1, -1, 0);
         j.S_EntOnep(3, -1, -1, -1, -1, -1, -1, -1, 0);
       }},
      {"replace kept", [&](tz37_model* x) { return tz37_replace_kept(x, flags.data()); },
       [&](TJGdata& j) {
         // Spells out what tz37_replace_kept() amounts to: the settings initialised, one "hd",
         // then the kept entities with whole polylines and no overrides.
         j.S_Init();
         j.SendMem(u"hd");
         j.S_EntIfp(keep, -1, -1, -1, -1, -1, -1, -1, 0);
       }},
      {"raw lines, comment, attribute commands",
       [&](tz37_model* x) {
         return tz37_send_line(x, "hd") | tz37_comment(x, "注記\ttab") | tz37_s_lgrp(x, 10) |
                tz37_s_lay(x, 3) | tz37_s_col(x, 12, 1) | tz37_s_ltp(x, 19, 1) |
                tz37_s_wid(x, 5) | tz37_s_mjs(x, 0, 2.5, 3, 0.5, 4, 0) | tz37_s_mbs(x, 4) |
                tz37_s_font(x, "ＭＳ ゴシック") | tz37_s_pcol(x, 6, 0) | tz37_s_scol(x, 0x10203) |
                tz37_s_attr(x, 31);
       },
       [&](TJGdata& j) {
         j.SendMem(u"hd");
         j.S_Comment(u"注記\ttab");
         j.S_LGrp(10);
         j.S_Lay(3);
         j.S_Col(12, 1);
         j.S_Ltp(19, 1);
         j.S_Wid(5);
         j.S_Mjs(0, 2.5, 3, 0.5, 4, 0);
         j.S_Mbs(4);
         j.S_Font(u"ＭＳ ゴシック");
         j.S_PCol(6, 0);
         j.S_SCol(0x10203);
         j.S_Attr(31);
       }},
  };
  for (const Case& c : cases) {
    // The whole outputs are compared, so each case must begin without the lines of the one before.
    // This call does that for the C++ side, as tz37_clear_output() does for the C model, and then
    // both are initialised.
    jg.StopZarGaibu();
    jg.S_Init();
    c.cpp(jg);
    ASSERT_EQ(tz37_clear_output(m.get()), TZ37_OK);
    ASSERT_EQ(tz37_init(m.get()), TZ37_OK);
    EXPECT_EQ(c.c(m.get()), TZ37_OK) << c.name << ": " << tz37_last_error(m.get());
    EXPECT_EQ(CLines(m.get()), CppLines(jg)) << c.name;
    // Two empty outputs would also be equal, so each case has to produce more than two lines.
    EXPECT_GT(jg.t_MemN, 2) << c.name;
  }
  EXPECT_EQ(tz37_output_line(m.get(), -1), nullptr);
  EXPECT_EQ(tz37_output_line(m.get(), tz37_output_count(m.get())), nullptr);
}

// The builder: every kind from its values in table order, with and without an attribute
// block, the working settings and a polyline, as the C++ adders build them.
TEST(CApiBuilder, EveryKindIsBuiltAsTheCppAdderBuildsIt) {
  Model m(tz37_model_new());
  TJGdata jg;
  // The same seven values in both attribute types, in the order of the listing from IPNo to Attr.
  // Apart from the leading 0 they differ from one another, so two members exchanged on the way
  // would show.
  const TZarEntAttr at{0, 2, 3, 4, 5, 6, 17};
  const tz37_attr cat{0, 2, 3, 4, 5, 6, 17};
  // The values are given in the order that tz37_add() expects. A null attribute pointer selects
  // the adder that uses the working settings, otherwise the overload with an attribute block is
  // called.
  struct Case {
    int kind;
    std::vector<double> v;
    const char* text;
    std::function<void(TJGdata&, const TZarEntAttr*)> cpp;
  };
  const std::vector<Case> cases = {
      {1, {0, 0, 3, 4}, nullptr, [](TJGdata& j, auto* a) { a ? j.A_Line(*a, 0, 0, 3, 4) : j.A_Line(0, 0, 3, 4); }},
      {2, {1, 2, 3}, nullptr, [](TJGdata& j, auto* a) { a ? j.A_Circle(*a, 1, 2, 3) : j.A_Circle(1, 2, 3); }},
      {3, {1, 2, 3, 10, 80, 0.5, 30}, nullptr,
       [](TJGdata& j, auto* a) { a ? j.A_Arc(*a, 1, 2, 3, 10, 80, 0.5, 30) : j.A_Arc(1, 2, 3, 10, 80, 0.5, 30); }},
      {4, {3, 1, 2, 0, 1}, "縦 書き",
       [](TJGdata& j, auto* a) { a ? j.A_Text(*a, 3, 1, 2, 0, 1, u"縦 書き") : j.A_Text(3, 1, 2, 0, 1, u"縦 書き"); }},
      {5, {7, 8}, nullptr, [](TJGdata& j, auto* a) { a ? j.A_Ten(*a, 7, 8) : j.A_Ten(7, 8); }},
      {6, {1, 2, 1.5, 45, 20}, nullptr,
       [](TJGdata& j, auto* a) { a ? j.A_Mark(*a, 1, 2, 1.5, 45, 20) : j.A_Mark(1, 2, 1.5, 45, 20); }},
      {7, {0, 0, 3, 4, 1, 1, 1, 0}, "",
       [](TJGdata& j, auto* a) { a ? j.A_Dim(*a, 0, 0, 3, 4, 1, 1, 1, 0, u"") : j.A_Dim(0, 0, 3, 4, 1, 1, 1, 0, u""); }},
      {9, {0, 0, 1, 1}, nullptr, [](TJGdata& j, auto* a) { a ? j.A_Solid2(*a, 0, 0, 1, 1) : j.A_Solid2(0, 0, 1, 1); }},
      {10, {0, 0, 1, 0, 1, 1}, nullptr,
       [](TJGdata& j, auto* a) { a ? j.A_Solid3(*a, 0, 0, 1, 0, 1, 1) : j.A_Solid3(0, 0, 1, 0, 1, 1); }},
      {11, {0, 0, 0, 0, 1, 0, 1, 1}, nullptr,  // p1 = p2: a triangle
       [](TJGdata& j, auto* a) { a ? j.A_Solid4(*a, 0, 0, 0, 0, 1, 0, 1, 1) : j.A_Solid4(0, 0, 0, 0, 1, 0, 1, 1); }},
      {12, {0, 0, 5, 1, 0, 0, 90, 5}, nullptr,
       [](TJGdata& j, auto* a) { a ? j.A_SolidC(*a, 0, 0, 5, 1, 0, 0, 90, 5) : j.A_SolidC(0, 0, 5, 1, 0, 0, 90, 5); }},
      {13, {0, 0, 5, 1, 0, 0, 90, 100}, nullptr,
       [](TJGdata& j, auto* a) { a ? j.A_SolidD(*a, 0, 0, 5, 1, 0, 0, 90, 100) : j.A_SolidD(0, 0, 5, 1, 0, 0, 90, 100); }},
      {14, {0, 0, 5, 1, 0, 0, 90, 2}, nullptr,
       [](TJGdata& j, auto* a) { a ? j.A_SolidO(*a, 0, 0, 5, 1, 0, 0, 90, 2) : j.A_SolidO(0, 0, 5, 1, 0, 0, 90, 2); }},
      {15, {0, 0, 5, 1, 0, 0, 90, 2}, nullptr,
       [](TJGdata& j, auto* a) { a ? j.A_SolidG(*a, 0, 0, 5, 1, 0, 0, 90, 2) : j.A_SolidG(0, 0, 5, 1, 0, 0, 90, 2); }},
      {2, {1, 2, 0}, nullptr, [](TJGdata& j, auto* a) { a ? j.A_Circle(*a, 1, 2, 0) : j.A_Circle(1, 2, 0); }},
  };
  // Working settings first, the same both ways.
  ASSERT_EQ(tz37_a_lgrp(m.get(), 1) | tz37_a_lay(m.get(), 5) | tz37_a_col(m.get(), 3, 0) |
                tz37_a_ltp(m.get(), 2, 0) | tz37_a_wid(m.get(), 2) |
                tz37_a_mjs(m.get(), 0, 2.5, 2.5, 0, 7, 0) | tz37_a_mbs(m.get(), 2) |
                tz37_a_font(m.get(), "ＭＳ 明朝") | tz37_a_pcol(m.get(), 6, 0) |
                tz37_a_scol(m.get(), 255) | tz37_a_attr(m.get(), 3) |
                tz37_set_flag(m.get(), "WidF", 1) | tz37_set_flag(m.get(), "MojiCode", 1),
            TZ37_OK);
  // The same settings as given to the C model above. They have to be in place before the first
  // entity, since the first round adds without attributes of its own and takes these.
  jg.A_LGrp(1), jg.A_Lay(5), jg.A_Col(3, 0), jg.A_Ltp(2, 0), jg.A_Wid(2);
  jg.A_Mjs(0, 2.5, 2.5, 0, 7, 0), jg.A_Mbs(2), jg.A_Font(u"ＭＳ 明朝"), jg.A_PCol(6, 0);
  jg.A_SCol(255), jg.A_Attr(3);
  // The model read from bytes with a UTF-8 mark has MojiCode set as well, and the save at the end
  // of this test is expected to begin with that mark.
  jg.WidF = jg.MojiCode = true;
  // The first round adds everything with the working settings, the second with the attribute
  // block. The cast gives both elements one type, without which the list could not be deduced.
  for (const TZarEntAttr* a : {static_cast<const TZarEntAttr*>(nullptr), &at}) {
    for (const Case& c : cases) {
      ASSERT_EQ(tz37_add_value_count(c.kind), static_cast<int>(c.v.size())) << c.kind;
      // Neither an index nor the -1 that stands for nothing added, so a call that leaves it
      // unwritten fails the comparison.
      int32_t index = -2;
      EXPECT_EQ(tz37_add(m.get(), c.kind, c.v.data(), c.v.size(), c.text, a ? &cat : nullptr, &index),
                TZ37_OK)
          << c.kind << ": " << tz37_last_error(m.get());
      // The C++ adders' result is read from the entity count. If it goes from 5 to 6, the C call
      // must have reported index 5; if it stays, the call must have reported -1 and still returned
      // TZ37_OK.
      const int32_t before = jg.EntN;
      c.cpp(jg, a);
      EXPECT_EQ(index, jg.EntN > before ? before : -1) << c.kind;
    }
  }
  int32_t pl = 0;
  ASSERT_EQ(tz37_pline_start(m.get(), &pl), TZ37_OK);
  EXPECT_EQ(pl, jg.A_PLineStart());
  // Two segments that meet in (1, 0). They are added between start and end on both sides, with
  // null for the text, the attributes and the index, none of which a plain line needs.
  const double seg[2][4] = {{0, 0, 1, 0}, {1, 0, 1, 1}};
  for (const auto& s : seg) {
    ASSERT_EQ(tz37_add(m.get(), 1, s, 4, nullptr, nullptr, nullptr), TZ37_OK);
    jg.A_Line(s[0], s[1], s[2], s[3]);
  }
  ASSERT_EQ(tz37_pline_end(m.get()), TZ37_OK);
  jg.A_PLineEnd();
  ASSERT_EQ(tz37_entity_count(m.get()), jg.EntN);
  for (int32_t i = 0; i < jg.EntN; ++i)
    EXPECT_EQ(tz37_entity_kind(m.get(), i), jg.EntNo[static_cast<size_t>(i)].yn) << i;

  tztest::ScratchDir dir;
  jg.S_Init();
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_EQ(tz37_init(m.get()) | tz37_send_all(m.get(), nullptr, 1), TZ37_OK);
  EXPECT_EQ(CLines(m.get()), CppLines(jg));
  // Saved to a path with Japanese and spaces: the same bytes as the C++ save.
  const std::filesystem::path c = dir.path() / "図面 フォルダ" / "出力 ファイル.zar";
  // A save does not make folders; a missing one is an error that other tests check.
  std::filesystem::create_directories(c.parent_path());
  ASSERT_EQ(tz37_save(m.get(), Utf8(c).c_str()), TZ37_OK) << tz37_last_error(m.get());
  ASSERT_TRUE(jg.SaveTempFile(dir.file("cpp.zar")));
  EXPECT_EQ(tztest::ReadBytes(c), tztest::ReadBytes(dir.path() / "cpp.zar"));
  // Comparing with the C++ file would not notice if both had lost the UTF-8 mark, so it is checked
  // on its own.
  EXPECT_EQ(tztest::ReadBytes(c).substr(0, 3), "\xEF\xBB\xBF");
}

// A streamed answer writes what the buffered one writes; until the save the file stays the
// host's, and a model freed before it leaves the file and no temporary file.
TEST_F(CApi, StreamedOutputSavesTheBufferedBytes) {
  std::vector<uint8_t> keep(static_cast<size_t>(tz37_entity_count(m.get())), 1);
  // Entity 1 is left out, so the answer is not merely every entity of the file sent again.
  keep[1] = 0;
  ASSERT_EQ(tz37_replace_kept(m.get(), keep.data()), TZ37_OK);
  ASSERT_EQ(tz37_save(m.get(), Utf8(dir.path() / "buffered.zar").c_str()), TZ37_OK);

  Model s(tz37_model_new());
  ASSERT_EQ(tz37_read(s.get(), Utf8(file).c_str()), TZ37_OK);
  // The stream is opened after the read and before the first line is sent, and it goes to the very
  // file that was read. A second request on the same model is refused.
  ASSERT_EQ(tz37_stream_to(s.get(), Utf8(file).c_str()), TZ37_OK) << tz37_last_error(s.get());
  EXPECT_EQ(tz37_stream_to(s.get(), Utf8(file).c_str()), TZ37_IO);  // streamed already
  ASSERT_EQ(tz37_replace_kept(s.get(), keep.data()), TZ37_OK);
  // The count goes on working for a streamed model, although its lines can no longer be fetched.
  EXPECT_EQ(tz37_output_count(s.get()), tz37_output_count(m.get()));
  EXPECT_EQ(tz37_output_line(s.get(), 0), nullptr);  // the lines are in the file only
  // The replacement has been sent in full, but the host's file must keep its old bytes until
  // tz37_save() is called.
  EXPECT_EQ(tztest::ReadBytes(file), kEveryKind);
  ASSERT_EQ(tz37_save(s.get(), Utf8(file).c_str()), TZ37_OK) << tz37_last_error(s.get());
  EXPECT_EQ(tztest::ReadBytes(file), tztest::ReadBytes(dir.path() / "buffered.zar"));

  // The save above replaced the file, so it is put back before the second half, which needs the
  // original bytes for its comparison.
  tztest::WriteBytes(file, kEveryKind);
  Model dropped(tz37_model_new());
  ASSERT_EQ(tz37_read(dropped.get(), Utf8(file).c_str()), TZ37_OK);
  ASSERT_EQ(tz37_stream_to(dropped.get(), Utf8(file).c_str()), TZ37_OK);
  ASSERT_EQ(tz37_replace_kept(dropped.get(), keep.data()), TZ37_OK);
  // Frees the model without a save, which has to give up the streamed lines and remove whatever
  // held them.
  dropped.reset();
  EXPECT_EQ(tztest::ReadBytes(file), kEveryKind);
  // Counts what stands in the folder; a temporary file left behind would make it three.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);  // the host's file and buffered.zar
}

// Bad arguments of every sort give their status and a message, and change nothing.
TEST_F(CApi, BadArgumentsAreStatusesWithMessages) {
  tz37_model* x = m.get();
  double d;
  int32_t n;
  const char* s;
  const double v4[4] = {0, 0, 1, 1};
  const unsigned char flags[1] = {1};
  // A mark's last value is a code and must be whole, which 2.5 is not. The 3e9 at the end of the
  // next array is whole but exceeds 2147483647, the largest int32_t.
  const double mark[5] = {1, 2, 1, 0, 2.5};
  const double solid[8] = {0, 0, 5, 1, 0, 0, 90, 3e9};
  const int32_t text = First(4), block = First(8);
  struct Case {
    const char* name;
    int got;
    int want;
  };
  const std::string missing = Utf8(dir.path() / "なし.zar");
  // The calls are made while this list is being built, from top to bottom and all on one model;
  // the loop below only compares the statuses. The message of each call is overwritten by the
  // next, so messages are checked separately.
  const std::vector<Case> cases = {
      {"null path", tz37_save(x, nullptr), TZ37_BAD_ARGUMENT},
      {"path not UTF-8", tz37_save(x, "a\xC3(.zar"), TZ37_BAD_ARGUMENT},
      {"overlong UTF-8", tz37_send_line(x, "\xC0\xAF"), TZ37_BAD_ARGUMENT},
      {"surrogate in UTF-8", tz37_set_text(x, text, "st", "\xED\xA0\x80"), TZ37_BAD_ARGUMENT},
      {"truncated UTF-8", tz37_comment(x, "\xE6\x96"), TZ37_BAD_ARGUMENT},
      {"line break", tz37_send_line(x, "hd\r\nhq"), TZ37_BAD_ARGUMENT},
      {"unknown field", tz37_get_number(x, 0, "cx", &d), TZ37_NO_SUCH_FIELD},
      {"field of another type", tz37_get_number(x, 0, "CrvNo", &d), TZ37_WRONG_KIND},
      {"text as number", tz37_set_number(x, text, "st", 1), TZ37_WRONG_KIND},
      {"number as text", tz37_get_text(x, text, "mh", &s), TZ37_WRONG_KIND},
      {"null field name", tz37_get_integer(x, 0, nullptr, &n), TZ37_BAD_ARGUMENT},
      {"null out", tz37_get_integer(x, 0, "CrvNo", nullptr), TZ37_BAD_ARGUMENT},
      {"index -1", tz37_get_number(x, -1, "x1", &d), TZ37_NO_SUCH_ENTITY},
      {"index past the end", tz37_set_number(x, tz37_entity_count(x), "x1", 1), TZ37_NO_SUCH_ENTITY},
      {"send one past the end", tz37_send_one(x, 1000, nullptr, 0), TZ37_NO_SUCH_ENTITY},
      {"send a block", tz37_send_one(x, block, nullptr, 0), TZ37_WRONG_KIND},
      {"flags of another count", tz37_send_kept(x, flags, 1, nullptr, 0), TZ37_BAD_ARGUMENT},
      {"null flags", tz37_replace_kept(x, nullptr), TZ37_BAD_ARGUMENT},
      {"null callback", tz37_send_if(x, nullptr, nullptr, nullptr, 0), TZ37_BAD_ARGUMENT},
      {"build a block", tz37_add(x, 8, v4, 2, nullptr, nullptr, nullptr), TZ37_WRONG_KIND},
      {"build kind 16", tz37_add(x, 16, v4, 4, nullptr, nullptr, nullptr), TZ37_WRONG_KIND},
      {"too few values", tz37_add(x, 1, v4, 3, nullptr, nullptr, nullptr), TZ37_BAD_ARGUMENT},
      {"code not whole", tz37_add(x, 6, mark, 5, nullptr, nullptr, nullptr),
       TZ37_BAD_ARGUMENT},
      {"code too large", tz37_add(x, 12, solid, 8, nullptr, nullptr, nullptr),
       TZ37_BAD_ARGUMENT},
      {"unknown flag", tz37_set_flag(x, "Mojicode", 1), TZ37_NO_SUCH_FIELD},
      {"null model", tz37_read(nullptr, "a.zar"), TZ37_BAD_ARGUMENT},
      {"null model send", tz37_send_all(nullptr, nullptr, 0), TZ37_BAD_ARGUMENT},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  // Nothing of the above changed the model or sent a line.
  EXPECT_EQ(tz37_output_count(x), 0);
  // With the text compared below, this shows that the refused setters and adders stored nothing.
  EXPECT_EQ(tz37_entity_count(x), jg.EntN);
  const char* st = nullptr;
  ASSERT_EQ(tz37_get_text(x, text, "st", &st), TZ37_OK);
  EXPECT_STREQ(st, "文字 と 空白");

  // The message names what went wrong, and a success clears it.
  EXPECT_EQ(tz37_get_number(x, 0, "radius", &d), TZ37_NO_SUCH_FIELD);
  EXPECT_STREQ(tz37_last_error(x), "Line has no field 'radius'");
  EXPECT_EQ(tz37_get_number(x, 0, "x1", &d), TZ37_OK);
  EXPECT_STREQ(tz37_last_error(x), "");
  EXPECT_STRNE(tz37_last_error(nullptr), "");

  // A missing file: an I/O status, the path in the message; a folder is no file.
  EXPECT_EQ(tz37_read(x, missing.c_str()), TZ37_IO);
  EXPECT_EQ(std::string(tz37_last_error(x)), "cannot read " + missing + ": no such file");
  // A read that fails does not keep the old entities: the model that held the whole fixture is
  // empty now.
  EXPECT_EQ(tz37_entity_count(x), 0);
  EXPECT_EQ(tz37_read(x, Utf8(dir.path()).c_str()), TZ37_IO);
  EXPECT_EQ(tz37_read(x, ""), TZ37_IO);
  // A save into a folder that does not exist.
  const std::string nowhere = Utf8(dir.path() / "なし" / "a.zar");
  // The folder is missing, not just the file. The message must name the path as it was given and
  // add that nothing was created.
  EXPECT_EQ(tz37_save(x, nowhere.c_str()), TZ37_IO);
  EXPECT_EQ(std::string(tz37_last_error(x)),
            "cannot write " + nowhere + " (its folder does not exist; no file was made)");
}

TEST_F(CApi, ReadingFromMemoryReadsAsFromTheFile) {
  Model mem(tz37_model_new());
  ASSERT_EQ(tz37_read_memory(mem.get(), kEveryKind.data(), kEveryKind.size()), TZ37_OK);
  ASSERT_EQ(tz37_entity_count(mem.get()), jg.EntN);
  int moji = 0;
  // The flag comes from the UTF-8 mark at the start of kEveryKind, which has to be recognised in
  // memory as in a file.
  ASSERT_EQ(tz37_get_flag(mem.get(), "MojiCode", &moji), TZ37_OK);
  EXPECT_EQ(moji, 1);
  ASSERT_EQ(tz37_init(mem.get()) | tz37_send_all(mem.get(), nullptr, 1), TZ37_OK);
  jg.S_Init();
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(CLines(mem.get()), CppLines(jg));
  // Reading again replaces the model; nothing at all reads as an empty model.
  ASSERT_EQ(tz37_read_memory(mem.get(), nullptr, 0), TZ37_OK);
  EXPECT_EQ(tz37_entity_count(mem.get()), 0);
  // Null is accepted with a size of 0 as an empty input; with any other size there are no bytes to
  // read.
  EXPECT_EQ(tz37_read_memory(mem.get(), nullptr, 5), TZ37_BAD_ARGUMENT);
}

// The C unit, compiled as C99, does what the C++ example move does: "hd" and every entity
// moved, saved over a file whose path holds Japanese and spaces.
TEST_F(CApi, TheHeaderServesAC99Program) {
  const std::filesystem::path out = dir.path() / "移動 後.zar";
  ASSERT_EQ(capi_c99_replace(Utf8(file).c_str(), Utf8(out).c_str(), -0.5, 10), 0);
  // Repeats by hand what the C function does: the move first, then "hd" and every entity with
  // whole polylines, since it sets all of its flags to 1.
  zar::MoveEntities(jg, -0.5, 10);
  jg.S_Init();
  jg.SendMem(u"hd");
  jg.S_EntIfp([](int32_t) { return true; }, -1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_TRUE(jg.SaveTempFile(dir.file("cpp.zar")));
  EXPECT_EQ(tztest::ReadBytes(out), tztest::ReadBytes(dir.path() / "cpp.zar"));
}

// The calls of 1.5.0 from C99: a colour swapped by column gives the bytes of the same swap
// made on the C++ model.
TEST(CApiC99, AColourSwapByColumn) {
  tztest::ScratchDir dir;
  const std::filesystem::path in = dir.path() / "ZAR_TEMP.TXT", out = dir.path() / "答え.zar";
  // The line and the circle have colour 3 and change to 105, while the point has colour 4 and
  // stays. The file holds no block insertion, because the C function stops with TZ37_MISUSE when
  // one would be left out.
  tztest::WriteBytes(in, "hk 0\r\nlg1\r\nly2\r\nlc3\r\n0 0 1 1\r\nci 0 0 5\r\nlc4\r\npt 1 1\r\n");
  ASSERT_EQ(capi_c99_recolour(Utf8(in).c_str(), Utf8(out).c_str(), 3, 105), 0);
  TJGdata jg;
  ASSERT_TRUE(jg.OpenTempFile(in.u16string()));
  zar::ForEachEntity(jg, [](auto& r) {
    if (r.att.Col == 3) r.att.Col = 105;
  });
  jg.S_Init();
  jg.SendMem(u"hd");
  jg.S_EntIfp([](int32_t) { return true; }, -1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_TRUE(jg.SaveTempFile(dir.file("cpp.zar")));
  EXPECT_EQ(tztest::ReadBytes(out), tztest::ReadBytes(dir.path() / "cpp.zar"));
  // The two files would also match if neither side had changed the colour, so the new one is
  // looked for in the bytes.
  EXPECT_NE(tztest::ReadBytes(out).find("lc105"), std::string::npos);
}

TEST(CApiVersion, VersionAndAbi) {
  int abi = -1;
  EXPECT_STREQ(tz37_version(&abi), TZ37_VERSION_STRING);
  EXPECT_EQ(abi, TZ37_ABI_VERSION);
  EXPECT_STREQ(tz37_version(nullptr), TZ37_VERSION_STRING);
  EXPECT_STREQ(tz37_status_name(TZ37_NO_SUCH_FIELD), "TZ37_NO_SUCH_FIELD");
  EXPECT_STREQ(tz37_status_name(99), "TZ37_UNKNOWN");
  double v = -1;
  // This reader is lenient: it accepts the leading blank and also a number too large for a double,
  // for which it gives what ToFloat() gives. tz37_parse_number() refuses both.
  EXPECT_EQ(tz37_read_number(" -1.5e1", &v), TZ37_OK);
  EXPECT_EQ(v, -15);
  EXPECT_EQ(tz37_read_number("1e999", &v), TZ37_OK);
  EXPECT_EQ(v, tz37::ToFloat(u"1e999"));
  EXPECT_EQ(tz37_read_number("\xFF", &v), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_read_number(nullptr, &v), TZ37_BAD_ARGUMENT);
}

// The strict parser a tool reads its arguments with: the tool kit's, not the reader's.
TEST(CApiVersion, ParseNumberIsStrict) {
  struct Row {
    const char* text;
    int status;
    double value;
  };
  const Row rows[] = {{"-1.5e1", TZ37_OK, -15},          {"2", TZ37_OK, 2},
                      {"1,5", TZ37_BAD_ARGUMENT, 0},    {" 1", TZ37_BAD_ARGUMENT, 0},
                      {"1e", TZ37_BAD_ARGUMENT, 0},     {"nan", TZ37_BAD_ARGUMENT, 0},
                      {"1e999", TZ37_BAD_ARGUMENT, 0},  {"\xFF", TZ37_BAD_ARGUMENT, 0}};
  for (const Row& r : rows) {
    // Set to 0 before each row. The refused texts expect 0 as well, so no part of a number may
    // come through: "1,5" must not leave a 1 behind.
    double v = 0;
    EXPECT_EQ(tz37_parse_number(r.text, &v), r.status) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
  }
  EXPECT_EQ(tz37_parse_number(nullptr, nullptr), TZ37_BAD_ARGUMENT);
}

// Every field of every kind by its id: the id reaches what the name reaches, ids are
// unique, and an id reaches no entity of another kind.
TEST_F(CApi, FieldIdsReachWhatTheNamesReach) {
  // Maps each id to the field that claimed it first. emplace() reports false when the id is taken
  // already, and the message then names the earlier owner.
  std::map<int32_t, std::string> seen;
  for (int kind = 1; kind <= 15; ++kind) {
    const int32_t i = First(kind);
    for (int k = 0; k < tz37_field_count(kind); ++k) {
      const char* name;
      int type;
      ASSERT_EQ(tz37_field_info(kind, k, &name, &type, nullptr), TZ37_OK);
      const int32_t id = tz37_field_id(kind, name);
      ASSERT_GT(id, 0) << name;
      EXPECT_TRUE(seen.emplace(id, std::string(tz37_kind_name(kind)) + "." + name).second)
          << name << " shares its id with " << seen[id];
      if (type == TZ37_NUMBER) {
        // Written by id, then read both by name and by id. Reading by id alone would also pass if
        // the id led to some wrong field. The quarter is exact in a double, so equality holds.
        ASSERT_EQ(tz37_set_number_id(m.get(), i, id, 7.25 + k), TZ37_OK) << name;
        double d = 0;
        ASSERT_EQ(tz37_get_number(m.get(), i, name, &d), TZ37_OK);
        EXPECT_EQ(d, 7.25 + k) << name;
        ASSERT_EQ(tz37_get_number_id(m.get(), i, id, &d), TZ37_OK);
        EXPECT_EQ(d, 7.25 + k) << name;
      } else if (type == TZ37_INTEGER) {
        ASSERT_EQ(tz37_set_integer_id(m.get(), i, id, Distinct(kind, name, k)), TZ37_OK) << name;
        // A value that Distinct() does not give for any field, so a getter that writes nothing is
        // noticed.
        int32_t v = -99;
        ASSERT_EQ(tz37_get_integer(m.get(), i, name, &v), TZ37_OK);
        EXPECT_EQ(v, Distinct(kind, name, k)) << name;
        ASSERT_EQ(tz37_get_integer_id(m.get(), i, id, &v), TZ37_OK);
        EXPECT_EQ(v, Distinct(kind, name, k)) << name;
      } else {
        ASSERT_EQ(tz37_set_text_id(m.get(), i, id, "図 id"), TZ37_OK) << name;
        const char* t = nullptr;
        ASSERT_EQ(tz37_get_text(m.get(), i, name, &t), TZ37_OK);
        EXPECT_STREQ(t, "図 id");
        ASSERT_EQ(tz37_get_text_id(m.get(), i, id, &t), TZ37_OK);
        EXPECT_STREQ(t, "図 id");
      }
    }
  }
  double d;
  int32_t n;
  const char* t;
  // An id belongs to one kind and one field. The x1 of a line is therefore refused for a circle,
  // and the fl of kind 12 for kind 13.
  const int32_t x1 = tz37_field_id(1, "x1"), fl = tz37_field_id(12, "fl");
  EXPECT_EQ(tz37_get_number_id(m.get(), First(2), x1, &d), TZ37_WRONG_KIND);
  EXPECT_EQ(tz37_get_integer_id(m.get(), First(13), fl, &n), TZ37_WRONG_KIND);  // same record, other kind
  EXPECT_EQ(tz37_get_integer_id(m.get(), First(1), x1, &n), TZ37_WRONG_KIND);
  EXPECT_EQ(tz37_get_text_id(m.get(), First(1), 0, &t), TZ37_NO_SUCH_FIELD);
  // A line has twelve fields, and 100 past one of its ids must not reach any field at all.
  EXPECT_EQ(tz37_get_number_id(m.get(), First(1), x1 + 100, &d), TZ37_NO_SUCH_FIELD);
  EXPECT_EQ(tz37_get_number_id(m.get(), -1, x1, &d), TZ37_NO_SUCH_ENTITY);
  EXPECT_EQ(tz37_get_number_id(m.get(), First(1), x1, nullptr), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_field_id(1, "cx"), -1);
  EXPECT_EQ(tz37_field_id(0, "x1"), -1);
  EXPECT_EQ(tz37_field_id(16, "x1"), -1);
  EXPECT_EQ(tz37_field_id(1, nullptr), -1);
}

// A column read is the fields read one by one; a column written through flags is the same
// edit made by hand on the C++ model, down to the bytes of the answer.
TEST_F(CApi, ColumnsAreTheFieldsOfEveryEntry) {
  const size_t n = static_cast<size_t>(jg.EntN);
  // Both arrays start with values that the call does not produce here: a presence flag is 0 or 1,
  // so a 9 left standing means that an entry was skipped.
  std::vector<int32_t> col(n, -5);
  std::vector<unsigned char> has(n, 9);
  ASSERT_EQ(tz37_get_integers(m.get(), "att.Col", col.data(), has.data(), n), TZ37_OK);
  std::vector<double> x1(n, -5);
  std::vector<unsigned char> hasX1(n, 9);
  ASSERT_EQ(tz37_get_numbers(m.get(), "x1", x1.data(), hasX1.data(), n), TZ37_OK);
  for (size_t i = 0; i < n; ++i) {
    int32_t v = -1;
    EXPECT_EQ(has[i], 1) << i;
    ASSERT_EQ(tz37_get_integer(m.get(), static_cast<int32_t>(i), "att.Col", &v), TZ37_OK);
    EXPECT_EQ(col[i], v) << i;
    double d = 0;
    // Whether an entity has the field is decided by the single getter. An entry without it must
    // get flag 0 and value 0 in the column, not the -5 it was filled with.
    const bool own = tz37_get_number(m.get(), static_cast<int32_t>(i), "x1", &d) == TZ37_OK;
    EXPECT_EQ(hasX1[i], own ? 1 : 0) << i;
    EXPECT_EQ(x1[i], own ? d : 0) << i;
  }
  // The presence flags may be left out when the caller does not need them, as here, where every
  // kind has the field.
  ASSERT_EQ(tz37_get_integers(m.get(), "att.Col", col.data(), nullptr, n), TZ37_OK);

  // A fifth recoloured, as a recolouring tool does it.
  std::vector<unsigned char> which(n, 0);
  // Marks the entries 0, 5, 10 and so on. The rest of the column still holds the colours read
  // above, and their flags of 0 tell the setter to pass them over.
  for (size_t i = 0; i < n; i += 5) {
    which[i] = 1;
    col[i] = 102;
    zar::VisitEntity(jg, static_cast<int32_t>(i), [](auto& r) { r.att.Col = 102; });
  }
  ASSERT_EQ(tz37_set_integers(m.get(), "att.Col", col.data(), which.data(), n), TZ37_OK)
      << tz37_last_error(m.get());
  std::vector<double> moved(x1);
  for (size_t i = 0; i < n; ++i)
    if (hasX1[i]) moved[i] += 0.5;
  // The presence flags of the read serve as the selection of the write. Null in their place would
  // mean every entry, and that is refused as soon as one has no x1.
  ASSERT_EQ(tz37_set_numbers(m.get(), "x1", moved.data(), hasX1.data(), n), TZ37_OK);
  zar::ForEachEntity(jg, [](auto& r) {
    // Only records with an x1 of their own are shifted. A dimension's lin.x1 is another name and
    // stays, just as it had no entry in the column read.
    if constexpr (requires { r.x1; }) r.x1 += 0.5;
  });
  std::vector<unsigned char> all(n, 1);
  ASSERT_EQ(tz37_replace_kept_n(m.get(), all.data(), n), TZ37_OK);
  jg.S_Init();
  jg.SendMem(u"hd");
  jg.S_EntIfp([](int32_t) { return true; }, -1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(CLines(m.get()), CppLines(jg));
}

// What a test of a misuse compares before and after the call: every field of every entry,
// the output and the working settings as a line added afterwards takes them.
std::vector<std::string> Snapshot(tz37_model* x) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < tz37_entity_count(x); ++i) {
    const int kind = tz37_entity_kind(x, i);
    for (int k = 0; k < tz37_field_count(kind); ++k) {
      const char* name;
      int type;
      tz37_field_info(kind, k, &name, &type, nullptr);
      // All three values have a default and only the one matching the field's type is filled, so
      // each entry of the snapshot has the same form.
      double d = 0;
      int32_t v = 0;
      const char* t = "";
      if (type == TZ37_NUMBER) tz37_get_number(x, i, name, &d);
      if (type == TZ37_INTEGER) tz37_get_integer(x, i, name, &v);
      if (type == TZ37_TEXT) tz37_get_text(x, i, name, &t);
      char number[32];
      // Seventeen significant digits tell any two doubles apart, so even a change in the last bit
      // shows in the comparison.
      std::snprintf(number, sizeof number, "%.17g", d);
      out.push_back(std::to_string(i) + name + number + " " + std::to_string(v) + t);
    }
  }
  for (int32_t i = 0; i < tz37_output_count(x); ++i)
    out.push_back(std::string("out ") + tz37_output_line(x, i));
  return out;
}

// The working settings, seen through a line built with them in a model of its own.
std::vector<int32_t> WorkingAttributes(tz37_model* x) {
  const double v[4] = {0, 0, 1, 1};
  int32_t i = -1;
  // Adds a line without attributes of its own, so that it takes the working settings, and reads
  // them back from it. The line remains in the model that was passed. An empty list means that no
  // line was added.
  if (tz37_add(x, 1, v, 4, nullptr, nullptr, &i) != TZ37_OK || i < 0) return {};
  std::vector<int32_t> att;
  for (const char* f : {"att.LGrp", "att.Lay", "att.Col", "att.Ltp", "att.Wid", "att.Attr"}) {
    int32_t a = 0;
    tz37_get_integer(x, i, f, &a);
    att.push_back(a);
  }
  return att;
}

// The misuses of the C door, one row each: the call, its status, a part of its message, and
// afterwards the model (and the answer saved) as they were before the call.
TEST_F(CApi, MisusesAreRefusedAndChangeNothing) {
  const int32_t line = First(1), text = First(4), mark = First(6), dim = First(7),
                sc = First(12), se = First(13), solid = First(9);
  const size_t n = static_cast<size_t>(jg.EntN);
  std::vector<unsigned char> all(n, 1);
  const double v4[4] = {0, 0, 1, 1};
  // The calls are kept as functions, not made here, because each row runs on a model freshly read.
  // The optional before brings that model into the state that the row needs, such as one already
  // holding a replacement.
  struct Row {
    const char* name;
    std::function<int(tz37_model*)> call;
    int status;
    const char* message;
    std::function<void(tz37_model*)> before = nullptr;
  };
  const tz37_attr layer16{0, 0, 16, 1, 1, 0, 0};
  const tz37_attr colour0{0, 0, 0, 0, 1, 0, 0};
  const std::vector<Row> rows = {
      {"layer 16", [&](auto x) { return tz37_set_integer(x, line, "att.Lay", 16); },
       TZ37_BAD_ARGUMENT, "entity 0: att.Lay 16 is outside 0..15"},
      {"layer group -1", [&](auto x) { return tz37_set_integer(x, line, "att.LGrp", -1); },
       TZ37_BAD_ARGUMENT, "att.LGrp -1 is outside 0..15"},
      {"dimension line's layer by id",
       [&](auto x) { return tz37_set_integer_id(x, dim, tz37_field_id(7, "lin.att.Lay"), 1 << 20); },
       TZ37_BAD_ARGUMENT, "lin.att.Lay 1048576"},
      {"colour 0", [&](auto x) { return tz37_set_integer(x, line, "att.Col", 0); },
       TZ37_BAD_ARGUMENT, "att.Col 0 is no colour number"},
      {"colour 100", [&](auto x) { return tz37_set_integer(x, text, "att.Col", 100); },
       TZ37_BAD_ARGUMENT, "att.Col 100"},
      {"colour 357", [&](auto x) { return tz37_set_integer(x, line, "att.Col", 357); },
       TZ37_BAD_ARGUMENT, "att.Col 357"},
      {"width 30001", [&](auto x) { return tz37_set_integer(x, line, "att.Wid", 30001); },
       TZ37_BAD_ARGUMENT, "att.Wid 30001 is outside 0..30000"},
      {"attribute bit 32", [&](auto x) { return tz37_set_integer(x, line, "att.Attr", 32); },
       TZ37_BAD_ARGUMENT, "att.Attr 32 is outside 0..31"},
      {"text kind 11", [&](auto x) { return tz37_set_integer(x, text, "cn", 11); },
       TZ37_BAD_ARGUMENT, "cn 11 is outside 0..10"},
      {"cc 9", [&](auto x) { return tz37_set_integer(x, text, "cc", 9); }, TZ37_BAD_ARGUMENT,
       "cc 9"},
      {"keyword 10", [&](auto x) { return tz37_set_integer(x, dim, "txt.no", 10); },
       TZ37_BAD_ARGUMENT, "txt.no 10"},
      {"mark code 12", [&](auto x) { return tz37_set_integer(x, mark, "cod", 12); },
       TZ37_BAD_ARGUMENT, "cod 12 is outside -7..11"},
      {"solid colour beyond RGB", [&](auto x) { return tz37_set_integer(x, solid, "Color", 0x1000000); },
       TZ37_BAD_ARGUMENT, "Color 16777216"},
      {"arc solid code 3", [&](auto x) { return tz37_set_integer(x, sc, "fl", 3); },
       TZ37_BAD_ARGUMENT, "fl 3 is none of 0, 5, 100, -1"},
      {"code 5 of kind 13", [&](auto x) { return tz37_set_integer(x, se, "fl", 5); },
       TZ37_BAD_ARGUMENT, "fl 5 is none of 0, 100"},
      {"NaN", [&](auto x) { return tz37_set_number(x, line, "x1", NAN); }, TZ37_BAD_ARGUMENT,
       "x1 NaN is not finite"},
      {"infinity by id", [&](auto x) { return tz37_set_number_id(x, line, tz37_field_id(1, "y2"), -INFINITY); },
       TZ37_BAD_ARGUMENT, "y2 -infinity is not finite"},
      {"a column with one bad value",
       [&](auto x) {
         // Every value is a valid 3 but the last. A setter that stored as it went would have
         // changed all the entities before it reached the 16; the snapshot catches that, so the
         // column must be checked whole first.
         std::vector<int32_t> v(n, 3);
         v[n - 1] = 16;
         return tz37_set_integers(x, "att.Lay", v.data(), nullptr, n);
       },
       TZ37_BAD_ARGUMENT, "att.Lay 16"},
      {"a column with one infinity",
       [&](auto x) {
         std::vector<double> v(n, 1);
         std::vector<unsigned char> which(n, 0);
         // Selects one line and one solid, since not every kind has an x1. The line's new value 1
         // is valid and differs from its old 0, but the infinity for the solid must keep it from
         // being stored.
         which[static_cast<size_t>(line)] = which[static_cast<size_t>(solid)] = 1;
         v[static_cast<size_t>(solid)] = INFINITY;
         return tz37_set_numbers(x, "x1", v.data(), which.data(), n);
       },
       TZ37_BAD_ARGUMENT, "x1 infinity"},
      {"a column over an entry without the field",
       [&](auto x) {
         // Null for the selection means every entry. The circle has no x1, so the whole column is
         // refused and named by the first entity that lacks the field.
         std::vector<double> v(n, 1);
         return tz37_set_numbers(x, "x1", v.data(), nullptr, n);
       },
       TZ37_NO_SUCH_FIELD, "Circle has no field 'x1'"},
      {"a column of another type",
       [&](auto x) {
         // Every kind has this field, but as an integer, so the answer is the wrong type and not a
         // missing field.
         std::vector<double> v(n, 1);
         return tz37_get_numbers(x, "att.Col", v.data(), nullptr, n);
       },
       TZ37_WRONG_KIND, "'att.Col' is an integer, not a number"},
      {"a column no kind has",
       [&](auto x) {
         std::vector<int32_t> v(n, 1);
         return tz37_set_integers(x, "att.Colour", v.data(), nullptr, n);
       },
       TZ37_NO_SUCH_FIELD, "no kind has a field 'att.Colour'"},
      {"a column of another length",
       [&](auto x) {
         std::vector<int32_t> v(n + 1, 1);
         return tz37_set_integers(x, "att.Col", v.data(), nullptr, n + 1);
       },
       TZ37_BAD_ARGUMENT, "values for"},
      {"an entity built on layer 16",
       [&](auto x) { return tz37_add(x, 1, v4, 4, nullptr, &layer16, nullptr); },
       TZ37_BAD_ARGUMENT, "att.Lay 16"},
      {"an entity built in colour 0",
       [&](auto x) { return tz37_add(x, 1, v4, 4, nullptr, &colour0, nullptr); },
       TZ37_BAD_ARGUMENT, "att.Col 0"},
      {"a move beyond the doubles",
       [&](auto x) { return tz37_move(x, 0, 1.7e308); }, TZ37_BAD_ARGUMENT, "infinite; nothing moved",
       [&](auto x) { ASSERT_EQ(tz37_set_number(x, solid, "y2", 1e308), TZ37_OK); }},
      {"a second replacement",
       [&](auto x) { return tz37_replace_kept(x, all.data()); }, TZ37_MISUSE,
       "holds a replacement already", [&](auto x) { tz37_replace_kept(x, all.data()); }},
      {"a second replacement, counted",
       [&](auto x) { return tz37_replace_kept_n(x, all.data(), n); }, TZ37_MISUSE,
       "holds a replacement already", [&](auto x) { tz37_replace_kept_n(x, all.data(), n); }},
      {"flags of another count",
       [&](auto x) { return tz37_replace_kept_n(x, all.data(), n - 1); }, TZ37_BAD_ARGUMENT,
       "flags for"},
  };
  const std::filesystem::path answer = dir.path() / "answer.zar";
  for (const Row& r : rows) {
    Model x(tz37_model_new());
    ASSERT_EQ(tz37_read(x.get(), Utf8(file).c_str()), TZ37_OK);
    // For the move this sets a y2 to 1e308; adding 1.7e308 then exceeds the largest double, about
    // 1.8e308, although the distance itself is finite. The snapshot is taken after this step, so
    // it counts as the state to be kept.
    if (r.before) r.before(x.get());
    const std::vector<std::string> before = Snapshot(x.get());
    EXPECT_EQ(r.call(x.get()), r.status) << r.name;
    EXPECT_NE(std::string(tz37_last_error(x.get())).find(r.message), std::string::npos)
        << r.name << ": " << tz37_last_error(x.get());
    EXPECT_EQ(Snapshot(x.get()), before) << r.name;
    // The answer saved afterwards holds one replacement at most.
    ASSERT_EQ(tz37_save(x.get(), Utf8(answer).c_str()), TZ37_OK);
    const std::string bytes = tztest::ReadBytes(answer);
    // Counts the replacement commands in the saved bytes. Most rows send nothing and have none;
    // the rows with a second replacement keep the one that was accepted.
    size_t hd = 0;
    for (size_t at = bytes.find("hd\r\n"); at != std::string::npos; at = bytes.find("hd\r\n", at + 1)) ++hd;
    EXPECT_LE(hd, 1u) << r.name;
  }

  // After the output is cleared, or the file read again, a replacement is taken again.
  ASSERT_EQ(tz37_replace_kept(m.get(), all.data()), TZ37_OK);
  ASSERT_EQ(tz37_clear_output(m.get()), TZ37_OK);
  EXPECT_EQ(tz37_replace_kept_n(m.get(), all.data(), n), TZ37_OK);
  ASSERT_EQ(tz37_read(m.get(), Utf8(file).c_str()), TZ37_OK);
  EXPECT_EQ(tz37_replace_kept(m.get(), all.data()), TZ37_OK);
  // Right after an accepted replacement, with neither a clear nor a read between them, the next
  // one is refused again.
  EXPECT_EQ(tz37_replace_kept(m.get(), all.data()), TZ37_MISUSE);
}

// The builder's settings refuse what a field would refuse, and keep the working settings.
TEST(CApiBuilder, SettingsOutOfRangeAreRefused) {
  Model m(tz37_model_new());
  tz37_model* x = m.get();
  // The settings of an untouched model are taken from a separate one, because WorkingAttributes()
  // adds a line to the model it is given.
  const std::vector<int32_t> fresh = [] {
    Model f(tz37_model_new());
    return WorkingAttributes(f.get());
  }();
  struct Row {
    const char* name;
    int got;
    const char* message;
  };
  // Each call is made while the array is built, in this order and on the same model. The first
  // value past each end of a range is tried where the range is short.
  const Row rows[] = {
      {"layer group 16", tz37_a_lgrp(x, 16), "layer group 16 is outside 0..15"},
      {"layer -1", tz37_a_lay(x, -1), "layer -1 is outside 0..15"},
      {"colour 50", tz37_a_col(x, 50, 0), "colour 50 is no colour number"},
      {"colour index 266", tz37_a_col(x, 266, 1), "colour 266 is outside 0..265"},
      {"point colour 0", tz37_a_pcol(x, 0, 0), "point colour 0"},
      {"width 30001", tz37_a_wid(x, 30001), "width 30001 is outside -1..30000"},
      {"text kind 11", tz37_a_mjs(x, 11, 2, 2, 0, 1, 0), "text kind 11 is outside 0..10"},
      {"text height NaN", tz37_a_mjs(x, 0, 2, NAN, 0, 1, 0), "text height NaN is not finite"},
      {"text colour 11", tz37_a_mjs(x, 0, 2, 2, 0, 11, 0), "text colour 11"},
      {"cc 9", tz37_a_mbs(x, 9), "cc value 9 is outside 0..8"},
      {"solid colour -1", tz37_a_scol(x, -1), "solid colour -1"},
      {"bits 32", tz37_a_attr(x, 32), "attribute bits 32 is outside 0..31"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, TZ37_BAD_ARGUMENT) << r.name;
  // Only the latest message is kept, so just the last row's text can be compared at this point.
  EXPECT_NE(std::string(tz37_last_error(x)).find(rows[std::size(rows) - 1].message), std::string::npos);
  // After twelve refusals a new line must still get the attributes that it gets in a fresh model.
  EXPECT_EQ(WorkingAttributes(x), fresh);
  EXPECT_EQ(tz37_a_lgrp(nullptr, 1), TZ37_BAD_ARGUMENT);
  // The edges are taken; -1 is the current width, index 0 the current colour.
  EXPECT_EQ(tz37_a_lgrp(x, 15) | tz37_a_lay(x, 0) | tz37_a_col(x, 356, 0) | tz37_a_col(x, 0, 1) |
                tz37_a_wid(x, -1) | tz37_a_wid(x, 30000) | tz37_a_attr(x, 31) | tz37_a_mbs(x, 8) |
                tz37_a_scol(x, 0xFFFFFF) | tz37_a_mjs(x, 10, 2, 2, 0, 101, 0) |
                tz37_a_pcol(x, 10, 0) | tz37_a_ltp(x, -7, 0),
            TZ37_OK);
  // The values come in the order of WorkingAttributes(): LGrp, Lay, Col, Ltp, Wid, Attr. The bits
  // 31 come back as 23, which is 31 without the bit of value 8.
  EXPECT_EQ(WorkingAttributes(x), (std::vector<int32_t>{15, 0, 1, -7, 30000, 23}));  // "z5" alone
}

// Every message of a refused value names it; the misuse of each row is checked one by one
// above, here the statuses' names.
TEST(CApiVersion, StatusNames) {
  const std::pair<int, const char*> names[] = {
      {TZ37_OK, "TZ37_OK"},           {TZ37_NO_MEMORY, "TZ37_NO_MEMORY"},
      {TZ37_INTERNAL, "TZ37_INTERNAL"}, {TZ37_MISUSE, "TZ37_MISUSE"},
      {TZ37_FORMAT, "TZ37_FORMAT"},   {11, "TZ37_UNKNOWN"},
      {-1, "TZ37_UNKNOWN"}};
  for (const auto& [status, name] : names) EXPECT_STREQ(tz37_status_name(status), name);
}

// The kit's calls: layers in "G-L", the exchange file beside the program, what a send leaves
// out by cause.
TEST(CApiKit, LayersPathsAndWhatASendLeavesOut) {
  struct Row {
    const char* text;
    int status;
    int32_t group, layer;
  };
  // Both sides of the dash are one hexadecimal digit in either case: "2-A" is group 2, layer 10,
  // and "f-a" is 15 and 10. A letter past F, a missing dash or a trailing blank is refused.
  const Row rows[] = {{"0-3", TZ37_OK, 0, 3},        {"2-A", TZ37_OK, 2, 10},
                      {"f-a", TZ37_OK, 15, 10},      {"2-G", TZ37_BAD_ARGUMENT, -1, -1},
                      {"23", TZ37_BAD_ARGUMENT, -1, -1}, {"0-3 ", TZ37_BAD_ARGUMENT, -1, -1},
                      {"", TZ37_BAD_ARGUMENT, -1, -1},  {"\xFF-1", TZ37_BAD_ARGUMENT, -1, -1}};
  for (const Row& r : rows) {
    // Set to -1, which is no layer, so the refused rows prove that neither result is written.
    int32_t g = -1, l = -1;
    EXPECT_EQ(tz37_parse_layer(r.text, &g, &l), r.status) << r.text;
    EXPECT_EQ(g, r.group) << r.text;
    EXPECT_EQ(l, r.layer) << r.text;
  }
  int32_t g, l;
  EXPECT_EQ(tz37_parse_layer(nullptr, &g, &l), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_parse_layer("0-1", nullptr, &l), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_tell(nullptr), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_tell("\xC3("), TZ37_BAD_ARGUMENT);

  // Copied at once, so the comparisons work on the text itself.
  const std::string path = tz37_exchange_path();
  EXPECT_EQ(path, Utf8(zar::kit::ExchangeFilePath()));
  EXPECT_TRUE(path.ends_with("ZAR_TEMP.TXT")) << path;
  // Compares the two pointers and not the characters: repeated calls must return the same address.
  EXPECT_EQ(tz37_exchange_path(), tz37_exchange_path());  // the same string every time
}

TEST_F(CApi, WhatASendLeavesOutIsTheKitsCount) {
  const size_t n = static_cast<size_t>(jg.EntN);
  std::vector<unsigned char> flags(n, 1);
  flags[static_cast<size_t>(First(8))] = 0;  // the block insertion left out by choice
  // Null means that every entity is to be sent; the second round passes flags without the block
  // insertion. The element type is written out because null and the flags would not deduce to one
  // type.
  for (const unsigned char* f : std::vector<const unsigned char*>{nullptr, flags.data()}) {
    tz37_left_out out;
    // Filled with a pattern that is no plausible count, so a member that the call forgets cannot
    // pass as 0.
    std::memset(&out, 0x55, sizeof out);
    ASSERT_EQ(tz37_count_left_out(m.get(), f, n, &out), TZ37_OK);
    const zar::kit::LeftOut want =
        f ? zar::kit::CountLeftOut(jg, [&](int32_t i) { return flags[static_cast<size_t>(i)] != 0; })
          : zar::kit::CountLeftOut(jg);
    EXPECT_EQ(out.blocks, want.blocks);
    // Sixteen places, indexed by the kind number, so the kinds 1 to 15 need no shift and place 0
    // is compared too.
    for (size_t k = 0; k < 16; ++k) EXPECT_EQ(out.degenerate[k], want.degenerate[k]) << k;
    EXPECT_EQ(out.degenerate_total, want.degenerateTotal);
    EXPECT_EQ(out.unnamed, want.unnamed);
    EXPECT_EQ(out.total, want.total);
    EXPECT_GT(want.degenerateTotal, 0);  // the circle of radius 0
    // An entity that the caller chose not to keep is not reported as left out: the block insertion
    // counts as 1 without flags and as 0 with them.
    EXPECT_EQ(want.blocks, f ? 0 : 1);
  }
  tz37_left_out out;
  EXPECT_EQ(tz37_count_left_out(m.get(), flags.data(), n - 1, &out), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_count_left_out(m.get(), nullptr, 0, nullptr), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_count_left_out(nullptr, nullptr, 0, &out), TZ37_BAD_ARGUMENT);
}

// tz37_open() refuses what a tool must not answer, empties the model and leaves the file
// as it was; TZ37_OPEN_ANY reads it as tz37_read() does. The read report comes either way.
TEST(CApiOpen, FilesThatAreNoExchangeFilesAreRefused) {
  tztest::ScratchDir dir;
  // The text is joined as a string and a char, because a literal holding the zero byte would end
  // there when converted. The second and third circle stand after it and must not be read, which
  // leaves two lines and one entity.
  const std::string cut = std::string("hk 0\r\nci 1 1 1\r\n") + '\0' + "ci 2 2 2\r\nci 3 3 3\r\n";
  struct Row {
    const char* what;
    std::string bytes;
    int status;
    const char* message;
    tz37_read_info info;
    int32_t any;  // the entities read with TZ37_OPEN_ANY
  };
  // The expected reports give lines, skipped, header, cut and exchange in that order. An empty
  // file is accepted and counts as an exchange file, whereas the README is refused without the
  // flag but still yields one entity when the flag is given.
  const Row rows[] = {
      {"the host's file", "file=C:\\a.zar\r\nhk 0\r\nhxyz 1\r\nci 1 1 1\r\n", TZ37_OK, "",
       {4, 1, 1, 0, 1}, 1},
      {"built by a tool", "lg0\r\nly1\r\nci 1 1 1\r\n", TZ37_OK, "", {3, 0, 0, 0, 1}, 1},
      {"empty", "", TZ37_OK, "", {0, 0, 0, 0, 1}, 0},
      {"a README", "# tz37\r\n\r\nThis tool changes the colour.\r\nmake build test run\r\n",
       TZ37_FORMAT, "does not look like an exchange file: it has no header records, and 1 of its 4 lines is no record",
       {4, 1, 0, 0, 0}, 1},
      {"cut at a zero byte", cut, TZ37_FORMAT, "is damaged: its text ends at a zero byte",
       {2, 0, 1, 1, 1}, 1},
  };
  for (const Row& r : rows) {
    const std::filesystem::path file = dir.path() / "ZAR_TEMP.TXT";
    tztest::WriteBytes(file, r.bytes);
    const std::string path = Utf8(file);
    Model m(tz37_model_new());
    EXPECT_EQ(tz37_open(m.get(), path.c_str(), 0), r.status) << r.what;
    // The accepted rows have an empty message, which find() locates in any text, so this line only
    // tests the refused ones.
    EXPECT_NE(std::string(tz37_last_error(m.get())).find(r.message), std::string::npos)
        << r.what << ": " << tz37_last_error(m.get());
    if (r.status != TZ37_OK) {
      EXPECT_EQ(tz37_entity_count(m.get()), 0) << r.what;
      // Position 0: the message has to begin with the path that was passed.
      EXPECT_EQ(std::string(tz37_last_error(m.get())).find(path), 0u) << r.what;
    }
    tz37_read_info info;
    std::memset(&info, 0x55, sizeof info);
    // The report is asked for after a refusal as well, since it tells a tool why the file was not
    // accepted even though the model is empty.
    ASSERT_EQ(tz37_get_read_info(m.get(), &info), TZ37_OK);
    // A C struct has no comparison of its own. Put into vectors, the five members are compared
    // together and all printed on a mismatch.
    EXPECT_EQ(std::vector<int32_t>({info.lines, info.skipped, info.header, info.cut, info.exchange}),
              std::vector<int32_t>({r.info.lines, r.info.skipped, r.info.header, r.info.cut,
                                    r.info.exchange}))
        << r.what;
    EXPECT_EQ(tztest::ReadBytes(file), r.bytes) << r.what;  // the file as it was
    // The same model is used again, so this also shows that a refused open does not keep it from
    // reading the file afterwards.
    ASSERT_EQ(tz37_open(m.get(), path.c_str(), TZ37_OPEN_ANY), TZ37_OK) << r.what;
    EXPECT_EQ(tz37_entity_count(m.get()), r.any) << r.what;
    Model read(tz37_model_new());
    ASSERT_EQ(tz37_read(read.get(), path.c_str()), TZ37_OK);
    tz37_read_info again;
    ASSERT_EQ(tz37_get_read_info(read.get(), &again), TZ37_OK);
    EXPECT_EQ(again.skipped, r.info.skipped) << r.what;
    EXPECT_EQ(again.cut, r.info.cut) << r.what;
  }
  Model m(tz37_model_new());
  EXPECT_EQ(tz37_open(m.get(), Utf8(dir.path() / "none.zar").c_str(), 0), TZ37_IO);
  // The file exists from the last row, so the refusal can only be due to 2, which is no known
  // option.
  EXPECT_EQ(tz37_open(m.get(), Utf8(dir.path() / "ZAR_TEMP.TXT").c_str(), 2), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_open(m.get(), nullptr, 0), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_open(nullptr, "a.zar", 0), TZ37_BAD_ARGUMENT);
  tz37_read_info info;
  EXPECT_EQ(tz37_get_read_info(m.get(), nullptr), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_get_read_info(nullptr, &info), TZ37_BAD_ARGUMENT);
}

// A failed save through the C door says truly what became of what stood under the name,
// and leaves what it refused as it was.
TEST(CApiSave, FailuresSayWhatBecameOfTheFile) {
  namespace fs = std::filesystem;
  struct Row {
    const char* what;
    std::function<void(const fs::path&)> setUp;
    const char* target;
    const char* message;  // after "cannot write PATH"
    std::string after;    // what the target holds afterwards: bytes, "folder", "none"
  };
  const std::vector<Row> rows = {
      {"a missing folder", [](const fs::path&) {}, "no/t.zar",
       " (its folder does not exist; no file was made)", "none"},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "t.zar"); }, "t.zar",
       " (a folder, left as it was)", "folder"},
      {"a read-only file",
       [](const fs::path& d) {
         tztest::WriteBytes(d / "t.zar", "host");
         // Leaves nothing but the owner's right to read, which has to be enough for the save to
         // refuse the file instead of replacing it.
         fs::permissions(d / "t.zar", fs::perms::owner_read);
       },
       "t.zar", " (read-only, left as it was)", "host"},
#ifndef _WIN32
      {"a link", [](const fs::path& d) {
         tztest::WriteBytes(d / "real.zar", "host");
         // The link's target is relative and is looked up from the folder of the link. Replacing
         // the link with a new file would cut it off from real.zar, so the save must refuse.
         fs::create_symlink("real.zar", d / "t.zar");
       },
       "t.zar", " (a symbolic link, which a save does not follow; left as it was)", "host"},
#endif
  };
  for (const Row& r : rows) {
    tztest::ScratchDir dir;
    r.setUp(dir.path());
    const fs::path target = dir.path() / r.target;
    Model m(tz37_model_new());
    // Gives the model one line, so there is something to write and the failure comes from the
    // target alone.
    ASSERT_EQ(tz37_send_line(m.get(), "hd"), TZ37_OK);
    EXPECT_EQ(tz37_save(m.get(), Utf8(target).c_str()), TZ37_IO) << r.what;
    EXPECT_EQ(std::string(tz37_last_error(m.get())), "cannot write " + Utf8(target) + r.message)
        << r.what;
    std::error_code ec;
    // symlink_status() looks at the link and not at what it points to, while ReadBytes() reads
    // through it, so for the link row the "host" comes from real.zar. A missing target gives
    // "none".
    const std::string after = fs::is_directory(target, ec)        ? "folder"
                              : fs::exists(fs::symlink_status(target)) ? tztest::ReadBytes(target)
                                                                       : "none";
    EXPECT_EQ(after, r.after) << r.what;
    // Gives the owner the rights back so that the scratch folder can be removed. In the first row
    // there is no target, and ec takes that error in place of an exception.
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::add, ec);
  }

  // The streamed answer saved under another spelling of its name is saved.
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", "host");
  Model m(tz37_model_new());
  ASSERT_EQ(tz37_stream_to(m.get(), Utf8(dir.path() / "ZAR_TEMP.TXT").c_str()), TZ37_OK);
  ASSERT_EQ(tz37_send_line(m.get(), "hd"), TZ37_OK);
  // The path has an extra "." in it and names the same file as the stream. If the two were
  // compared as text only, they would seem to differ.
  EXPECT_EQ(tz37_save(m.get(), Utf8(dir.path() / "." / "ZAR_TEMP.TXT").c_str()), TZ37_OK)
      << tz37_last_error(m.get());
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT"), "hd\r\n");
}

#ifndef _WIN32
// No temporary folder is a file error with its reason, not a lack of memory.
TEST(CApiSave, NoTemporaryFolderIsAFileError) {
  const char* old = std::getenv("TMPDIR");
  // Copied before setenv(), which may invalidate the pointer that getenv() returned. After that
  // old only tells whether the variable was set at all.
  const std::string kept = old ? old : "";
  ::setenv("TMPDIR", "/nonexistent/tz37-no-such-folder", 1);
  Model m(tz37_model_new());
  const std::string bytes = "ci 1 1 1\r\n";
  // Reading from memory goes through a temporary file, which is why an unusable temporary folder
  // makes it fail.
  const int st = tz37_read_memory(m.get(), bytes.data(), bytes.size());
  const std::string message = tz37_last_error(m.get());
  // Put back before anything is checked, since the environment belongs to the whole process and
  // later tests need their temporary folder. A variable that was not set is removed, as an empty
  // one would not be the same.
  if (old) ::setenv("TMPDIR", kept.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(st, TZ37_IO);
  EXPECT_EQ(message, "cannot write a temporary file: the temporary folder does not exist");
}
#endif

}  // namespace
