// The answer read back: the commands that a tool writes over the exchange file, applied as
// the host applies them, into a model of the same records.
#include <string>
#include <string_view>
#include <vector>

#include <tz37/exchange/ZarAnswer.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/util/MyFunc.h>
#include "exchange/ZarAccess.h"
#include "exchange/ZarGrowth.h"
#include "exchange/ZarKindTable.h"
#include "exchange/ZarReader.h"
#include "platform/Files.h"
#include "platform/TextFile.h"

using namespace tz37;

namespace zar {

namespace {

// The host's settings while it reads the answer: what the attribute lines last set. They
// start as the writer's reset leaves them, which is what its first lines assume.
struct Pen {
  int32_t lgrp = 0, lay = 0, col = 1, ltp = 1, wid = 0;
  // A value from 1 to 10 picks an entry of the model's Mojisyu table; any other, such as 0, takes
  // the sizes and colour below.
  int32_t mjs = 1;
  double mjsW = 2.0, mjsH = 2.0, mjsD = 0.0;
  int32_t mjsC = 1;
  int32_t mbs = 0;
  std::u16string font = u"<ＭＳ ゴシック>";
  int32_t ptCol = 1, slCol = 0;
  int32_t attr = 0;  // "z1".."z5" for the next entity only
};

// Works as a state machine: Line takes one line at a time, attribute lines change pen_, and an
// entity line appends a record stamped with the pen as it then stands, so the order of the lines
// decides the result. "pl" and "msg" open a group that changes what a plain coordinate line means,
// until "#" or an entity other than a line closes it.
class AnswerReader {
 public:
  AnswerReader(TJGdata& j, AnswerInfo& info) : j_(j), info_(info) {}

  void Line(std::u16string_view line) {
    ++info_.lines;
    // DivideFields refills buf_ and ends_, so a view that Fld gave for the line before must not be
    // kept past this point.
    n_ = DivideFields(line, buf_, ends_);
    const std::u16string_view f0 = Fld(0);
    if (n_ == 1 && f0.empty()) return;
    if (f0 == u"hd") { info_.replaces = true; return; }
    if (f0 == u"hq") { info_.nothing = true; return; }
    if (f0 == u"bz") { j_.Zusun = true; return; }
    if (f0.starts_with(u"h#")) return;
    if (f0 == u"hn" && n_ >= 5) {
      j_.AreaX1 = Num(1), j_.AreaY1 = Num(2), j_.AreaX2 = Num(3), j_.AreaY2 = Num(4);
      return;
    }
    if (Attribute(f0)) return;
    if (f0 == u"pl") {
      crvOpen_ = true;
      // Numbers start at 1, because CrvNo 0 marks a line outside a polyline. "#" does not reset
      // the count, so a later polyline gets a number of its own.
      ++crvNo_;
      dimOpen_ = false;
      return;
    }
    if (f0 == u"#") {
      crvOpen_ = dimOpen_ = false;
      return;
    }
    if (f0 == u"msg") {
      crvOpen_ = false;
      dimOpen_ = true;
      dimLineRead_ = false;
      return;
    }
    Entity(f0);
  }

  void Finish() {
    // The group and layer last set become the model's current ones, so this has to run after the
    // last line.
    j_.CurLGrp = pen_.lgrp;
    j_.CurLay = pen_.lay;
  }

 private:
  std::u16string_view Fld(int32_t k) const {
    if (k < 0 || k >= n_) return {};
    // The fields lie end to end in buf_, and ends_ holds where each one stops. For "ci", "10",
    // "20", "5" the ends are 2, 4, 6, 7, so field 1 starts at 2 and is 2 long: "10". A field past
    // the count reads as empty.
    const size_t b = k == 0 ? 0 : ends_[static_cast<size_t>(k) - 1];
    return std::u16string_view(buf_).substr(b, ends_[static_cast<size_t>(k)] - b);
  }
  double Num(int32_t k) const { return ToFloat(Fld(k)); }
  int32_t Int(int32_t k) const { return ToInt(Fld(k)); }

  // "lg" and "ly" carry one hexadecimal digit; the host reads no more.
  static int32_t HexDigit(std::u16string_view f0) {
    // "lgA" gives 10, "lg1F" gives 1, and "lg" without a digit gives 0.
    if (f0.size() < 3) return 0;
    const char16_t c = f0[2];
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return 0;
  }

  bool Attribute(std::u16string_view f0) {
    if (f0.size() == 2 && f0[0] == u'z' && f0[1] >= u'1' && f0[1] <= u'5') {
      // "z1" sets bit 0 and "z5" bit 4, and they add up: "z1" and "z3" before one entity give 1 |
      // 4 = 5.
      pen_.attr |= 1 << (f0[1] - u'1');
      return true;
    }
    const std::u16string_view rest = f0.size() > 2 ? f0.substr(2) : std::u16string_view();
    if (f0.starts_with(u"lg")) {
      pen_.lgrp = HexDigit(f0);
    } else if (f0.starts_with(u"ly")) {
      pen_.lay = HexDigit(f0);
    } else if (f0.starts_with(u"lc")) {
      pen_.col = ToInt(rest);
      // Colour 10 brings its RGB value in the next field; without that field the earlier slCol
      // stays in force.
      if (pen_.col == 10 && n_ >= 2) pen_.slCol = Int(1);
    } else if (f0.starts_with(u"lt")) {
      pen_.ltp = ToInt(rest);
    } else if (f0.starts_with(u"lw")) {
      pen_.wid = ToInt(rest);
      // One "lw" line sets this for the whole model, and the summary then lists widths.
      j_.WidF = true;
    } else if (f0.starts_with(u"cn$")) {
      // Tested before plain "cn", which would match this line too and take the font name for a
      // number.
      pen_.font = f0.substr(3);
    } else if (f0.starts_with(u"cn")) {
      pen_.mjs = ToInt(rest);
      if (pen_.mjs == 0 && n_ >= 5) {
        pen_.mjsW = Num(1), pen_.mjsH = Num(2), pen_.mjsD = Num(3), pen_.mjsC = Int(4);
      }
    } else if (f0.starts_with(u"cc")) {
      // Just the first digit counts: "cc12" gives 1, while "cc9" is out of range and gives 0.
      const int32_t m = ToInt(rest.substr(0, 1));
      pen_.mbs = m < 0 || m > 8 ? 0 : m;
    } else if (f0.starts_with(u"pn")) {
      pen_.ptCol = ToInt(rest);
    } else {
      return false;
    }
    return true;
  }

  // The attribute block that the pen gives the next entity; its "z" bits are used up.
  TZarEntAttr Att() {
    TZarEntAttr a;
    a.LGrp = pen_.lgrp;
    a.Lay = pen_.lay;
    a.Col = pen_.col;
    a.Ltp = pen_.ltp;
    a.Wid = pen_.wid;
    a.Attr = pen_.attr;
    pen_.attr = 0;
    return a;
  }

  // Adds a record of kind K, registers it with the model and returns it with the pen's attributes.
  // Callers fill in the geometry straight away, since a later Append may resize the list and move
  // its records.
  template <EntKind K>
  RecordOf<K>& Append() {
    using Row = Kind<K>;
    auto& list = j_.*Row::list;
    int32_t& count = j_.*Row::count;
    // The count before the increment is the new record's zero-based index, so this call comes
    // first.
    ModelAccess{j_}.AddEntNo(Row::number, count);
    ++count;
    // The list grows a block at a time. If the block were 100, the 1st record would size it to 100
    // and the 101st to 200. The list is therefore longer than its contents, and count tells how
    // many records are real.
    if (count % kGrowthBlock == 1) list.resize(static_cast<size_t>(count) + kGrowthBlock - 1);
    auto& r = list[static_cast<size_t>(count) - 1];
    r.att = Att();
    // Stored whatever the pen's colour is; the summary and the drawing look at it when Col is 10.
    if constexpr (requires { r.Color; }) r.Color = pen_.slCol;
    return r;
  }

  // The text's colour comes with its character kind and not from "lc": both branches overwrite the
  // Col that Att gave.
  void TextStyle(TZarEntText& t, int32_t no) {
    t.no = no;
    t.cc = pen_.mbs;
    t.cn = pen_.mjs;
    if (t.cn >= 1 && t.cn <= 10) {
      const TZarMojisyu& k = j_.Mojisyu[static_cast<size_t>(t.cn)];
      t.mw = k.MjsW, t.mh = k.MjsH, t.md = k.MjsD, t.att.Col = k.MjsC;
    } else {
      t.mw = pen_.mjsW, t.mh = pen_.mjsH, t.md = pen_.mjsD, t.att.Col = pen_.mjsC;
    }
    // The second pair is a direction, from which the drawing takes the text's angle, and not an
    // end point: (0, 1) means 90 degrees.
    t.x1 = Num(1), t.y1 = Num(2), t.x2 = Num(3), t.y2 = Num(4);
    t.fo = pen_.font;
    t.st = Fld(5);
  }

  static int32_t TextNo(std::u16string_view f0) {
    static constexpr std::u16string_view kKeys[] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                     u"cp", u"ct", u"ck", u"cz", u"c2"};
    // The position in the table is the number stored in the text: "ch" is 0, "cs" is 2, "c2" is 9.
    for (int32_t k = 0; k < 10; ++k)
      if (f0 == kKeys[k]) return k;
    return -1;
  }

  void Entity(std::u16string_view f0) {
    using enum EntKind;
    // A line has no keyword, just four coordinates. A circle's "ci" with centre and radius has
    // four fields as well, hence the keyword test.
    if (n_ == 4 && !f0.empty() && !IsKeyword(f0)) {
      if (dimOpen_) {
        // The dimension's line; its "z" bits stay for the dimension.
        const int32_t bits = pen_.attr;
        dimLine_.att = Att();
        dimLine_.att.Attr = 0;
        pen_.attr = bits;
        dimLine_.CrvNo = 0;
        dimLine_.x1 = Num(0), dimLine_.y1 = Num(1), dimLine_.x2 = Num(2), dimLine_.y2 = Num(3);
        dimLineRead_ = true;
        return;
      }
      auto& r = Append<Line>();
      r.CrvNo = crvOpen_ ? crvNo_ : 0;
      r.x1 = Num(0), r.y1 = Num(1), r.x2 = Num(2), r.y2 = Num(3);
      return;
    }
    const bool inDim = dimOpen_;
    bool known = true;
    const int32_t no = TextNo(f0);
    // The field count is part of the command: "ci" with 4 fields is a circle, with 8 or more an
    // arc, and with 5 to 7 it adds nothing.
    if (f0 == u"ci" && n_ == 4) {
      auto& r = Append<Circle>();
      r.cx = Num(1), r.cy = Num(2), r.cr = Num(3);
    } else if (f0 == u"ci" && n_ >= 8) {
      auto& r = Append<Arc>();
      r.cx = Num(1), r.cy = Num(2), r.cr = Num(3), r.sa = Num(4), r.ea = Num(5), r.he = Num(6),
      r.ka = Num(7);
    } else if (no >= 0 && n_ >= 6) {
      // Inside a "msg" group "cs" (number 2) makes the dimension; another text command there
      // becomes a plain text and still closes the group.
      if (inDim && no == 2) {
        auto& d = Append<Dim>();
        d.lin = dimLine_;
        // The line was stamped when it was read. Taking group and layer again keeps it level with
        // the dimension if "lg" or "ly" came in between.
        d.lin.att.LGrp = d.att.LGrp;
        d.lin.att.Lay = d.att.Lay;
        d.txt.att = d.att;
        d.txt.att.Attr = 0;
        TextStyle(d.txt, 2);
      } else {
        auto& t = Append<Text>();
        TextStyle(t, no);
      }
    } else if (f0 == u"pt" && n_ == 3) {
      auto& r = Append<Point>();
      r.att.Col = pen_.ptCol;
      r.px = Num(1), r.py = Num(2);
    } else if (f0 == u"pt" && n_ >= 6) {
      auto& r = Append<Mark>();
      r.att.Col = pen_.ptCol;
      r.px = Num(1), r.py = Num(2), r.bai = Num(3), r.ang = Num(4), r.cod = Int(5);
    } else if (f0 == u"sl" && n_ == 5) {
      // One keyword and two fields per corner: 5, 7 or 9 fields mean 2, 3 or 4 corners.
      auto& r = Append<Solid2>();
      r.x1 = Num(1), r.y1 = Num(2), r.x2 = Num(3), r.y2 = Num(4);
    } else if (f0 == u"sl" && n_ == 7) {
      auto& r = Append<Solid3>();
      r.x1 = Num(1), r.y1 = Num(2), r.x2 = Num(3), r.y2 = Num(4), r.x3 = Num(5), r.y3 = Num(6);
    } else if (f0 == u"sl" && n_ >= 9) {
      auto& r = Append<Solid4>();
      r.x1 = Num(1), r.y1 = Num(2), r.x2 = Num(3), r.y2 = Num(4), r.x3 = Num(5), r.y3 = Num(6),
      r.x4 = Num(7), r.y4 = Num(8);
    } else if ((f0 == u"sc" || f0 == u"se") && n_ >= 9) {
      // Both kinds must share one record type, or a single reference could not stand for either.
      auto& r = f0 == u"sc" ? Append<SolidC>() : Append<SolidE>();
      r.cx = Num(1), r.cy = Num(2), r.cr = Num(3), r.he = Num(4), r.ka = Num(5), r.sa = Num(6),
      r.da = Num(7), r.fl = Int(8);
    } else if ((f0 == u"so" || f0 == u"sg") && n_ >= 9) {
      auto& r = f0 == u"so" ? Append<SolidO>() : Append<SolidG>();
      r.cx = Num(1), r.cy = Num(2), r.cr = Num(3), r.he = Num(4), r.ka = Num(5), r.sa = Num(6),
      r.da = Num(7), r.ri = Num(8);
    } else {
      known = false;
    }
    // Any entity but a line ends an open polyline and an open dimension group; a line that
    // the host cannot read changes nothing.
    if (known) crvOpen_ = dimOpen_ = false;
  }

  static bool IsKeyword(std::u16string_view f0) {
    // A four-field line whose first field is a keyword is that command with a wrong count,
    // not a line: the host cannot read it as a line either.
    static constexpr std::u16string_view kKeys[] = {u"ci", u"pt", u"sl", u"sc", u"se", u"so",
                                                    u"sg", u"BL"};
    for (const auto k : kKeys)
      if (f0 == k) return true;
    return TextNo(f0) >= 0;
  }

  TJGdata& j_;
  AnswerInfo& info_;
  Pen pen_;
  std::u16string buf_;
  FieldEnds ends_{};
  int32_t n_ = 0;
  bool crvOpen_ = false;
  int32_t crvNo_ = 0;
  bool dimOpen_ = false;
  bool dimLineRead_ = false;
  // A dimension arrives in two steps, first its line and then its "cs" text; this holds the line
  // until the text comes.
  TZarEntLine dimLine_ = [] {
    TZarEntLine l;
    l.att.Col = 1;
    l.att.Ltp = 1;
    l.x2 = 1.0;
    return l;
  }();
};

void TakeHeader(TJGdata& jg, const TJGdata* header) {
  if (!header || header == &jg) return;
  jg.Mojisyu = header->Mojisyu;
  jg.RGB = header->RGB;
  jg.ZumenXsize = header->ZumenXsize;
  jg.ZumenYsize = header->ZumenYsize;
  jg.LGrpScale = header->LGrpScale;
}

}  // namespace

AnswerInfo ReadAnswerBytes(TJGdata& jg, std::string_view bytes, const TJGdata* header) {
  // The header is copied before DataInit, which would not touch a foreign model anyway.
  jg.DataInit();
  // Has to be done before the first line is read, because TextStyle copies sizes and colours out
  // of Mojisyu.
  TakeHeader(jg, header);
  AnswerInfo info;
  info.read = true;
  platform::LineReader lines(bytes);
  jg.MojiCode = lines.Encoding() == platform::TextEncoding::Utf8;
  AnswerReader reader(jg, info);
  std::u16string_view line;
  while (lines.Next(line)) reader.Line(line);
  reader.Finish();
  return info;
}

// If the file cannot be read, the model is still initialised and info gets its default values, so
// nothing from an earlier answer lingers. The info pointer may be null.
bool ReadAnswer(TJGdata& jg, const std::u16string& path, AnswerInfo* info,
                const TJGdata* header) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    jg.DataInit();
    if (info) *info = AnswerInfo{};
    return false;
  }
  const AnswerInfo got = ReadAnswerBytes(jg, bytes, header);
  if (info) *info = got;
  return true;
}

}  // namespace zar
