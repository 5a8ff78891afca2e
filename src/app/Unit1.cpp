#include "app/Unit1.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "exchange/ZarColour.h"
#include "platform/TextFile.h"
#include "util/MyFunc.h"

TForm1* Form1 = nullptr;

namespace {

constexpr std::u16string_view kExchangeFile = u"ZAR_TEMP.TXT";
// Windows path separators, and the colon of a drive without a folder ("C:tz37.exe").
constexpr std::u16string_view kPathDelims = u"\\/:";

constexpr int32_t kPositionDefault = 50;
constexpr int32_t kProgressStep = 100;  // entities between progress repaints and Escape checks

std::u16string FolderOf(const std::u16string& path) {
  const auto p = path.find_last_of(kPathDelims);
  return p == std::u16string::npos ? std::u16string() : path.substr(0, p + 1);
}

// The extension is the part from the last full stop of the file name on.
std::u16string ChangeExt(const std::u16string& path, std::u16string_view ext) {
  const auto sep = path.find_last_of(kPathDelims);
  const auto dot = path.rfind(u'.');
  const bool hasExt = dot != std::u16string::npos && (sep == std::u16string::npos || dot > sep);
  return (hasExt ? path.substr(0, dot) : path) + std::u16string(ext);
}

// The record at position `no` of a list, or null for a position the list does not have.
template <class T>
const T* At(const std::vector<T>& list, int32_t no) {
  return no >= 0 && static_cast<size_t>(no) < list.size() ? &list[static_cast<size_t>(no)]
                                                           : nullptr;
}

// Draws the model's entities again, one index entry at a time, in colour `choice`.
// Everything but the colour comes from the stored records.
class Recolourer {
 public:
  Recolourer(TJGdata& jg, int32_t choice) : jg_(jg), choice_(choice) {}

  void Entity(int32_t i);

  void Line(int32_t no, int32_t i);
  void Circle(int32_t no, int32_t i);
  void Arc(int32_t no, int32_t i);
  void Text(int32_t no, int32_t i);
  void Point(int32_t no, int32_t i);
  void Mark(int32_t no, int32_t i);
  void Dim(int32_t no, int32_t i);
  void Solid2(int32_t no, int32_t i);
  void Solid3(int32_t no, int32_t i);
  void Solid4(int32_t no, int32_t i);
  void SolidC(int32_t no, int32_t i);
  void SolidE(int32_t no, int32_t i);
  void SolidO(int32_t no, int32_t i);
  void SolidG(int32_t no, int32_t i);

  using Sender = void (Recolourer::*)(int32_t no, int32_t i);

 private:
  void Layer(const TZarEntAttr& att) {
    jg_.S_LGrp(att.LGrp);
    jg_.S_Lay(att.Lay);
  }
  // True when index entry i + 1 continues the open polyline.
  bool PolylineGoesOn(int32_t i) const;

  TJGdata& jg_;
  const int32_t choice_;
  int32_t openCrvNo_ = 0;  // polyline opened with S_PLineStart and not yet closed
};

// By entity kind; block insertions (8) and unknown kinds are passed over.
constexpr Recolourer::Sender kByKind[] = {
    nullptr,              // 0
    &Recolourer::Line,    // 1
    &Recolourer::Circle,  // 2
    &Recolourer::Arc,     // 3
    &Recolourer::Text,    // 4
    &Recolourer::Point,   // 5
    &Recolourer::Mark,    // 6
    &Recolourer::Dim,     // 7
    nullptr,              // 8 block insertion
    &Recolourer::Solid2,  // 9
    &Recolourer::Solid3,  // 10
    &Recolourer::Solid4,  // 11
    &Recolourer::SolidC,  // 12
    &Recolourer::SolidE,  // 13
    &Recolourer::SolidO,  // 14
    &Recolourer::SolidG,  // 15
};

void Recolourer::Entity(int32_t i) {
  const TZarEntNo& e = jg_.EntNo[static_cast<size_t>(i)];
  if (e.yn < 0 || static_cast<size_t>(e.yn) >= std::size(kByKind)) return;
  if (const Sender send = kByKind[e.yn]) (this->*send)(e.no, i);
}

bool Recolourer::PolylineGoesOn(int32_t i) const {
  if (i + 1 > jg_.EntN - 1 || openCrvNo_ <= 0) return false;
  const TZarEntNo& next = jg_.EntNo[static_cast<size_t>(i) + 1];
  if (next.yn != 1) return false;
  const TZarEntLine* l = At(jg_.EntLine, next.no);
  return l && l->CrvNo == openCrvNo_;
}

void Recolourer::Line(int32_t no, int32_t i) {
  const TZarEntLine* e = At(jg_.EntLine, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Ltp(e->att.Ltp, 0);
  jg_.S_Wid(e->att.Wid);
  // The attribute lines of a polyline's first segment come before its "pl".
  if (e->CrvNo > 0 && e->CrvNo != openCrvNo_) {
    jg_.S_PLineStart();
    openCrvNo_ = e->CrvNo;
  }
  jg_.S_Attr(e->att.Attr);
  jg_.S_Line(e->x1, e->y1, e->x2, e->y2);
  if (!PolylineGoesOn(i)) {
    if (openCrvNo_ > 0) jg_.S_PLineEnd();
    openCrvNo_ = 0;
  }
}

void Recolourer::Circle(int32_t no, int32_t) {
  const TZarEntCircle* e = At(jg_.EntCirc, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Ltp(e->att.Ltp, 0);
  jg_.S_Wid(e->att.Wid);
  jg_.S_Attr(e->att.Attr);
  jg_.S_Circle(e->cx, e->cy, e->cr);
}

void Recolourer::Arc(int32_t no, int32_t) {
  const TZarEntArc* e = At(jg_.EntArc, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Ltp(e->att.Ltp, 0);
  jg_.S_Wid(e->att.Wid);
  jg_.S_Attr(e->att.Attr);
  jg_.S_Arc(e->cx, e->cy, e->cr, e->sa, e->ea, e->he, e->ka);
}

// Texts go out as text kind 0 with their own sizes, whatever kind they were read with.
void Recolourer::Text(int32_t no, int32_t) {
  const TZarEntText* e = At(jg_.EntText, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Mjs(0, e->mw, e->mh, e->md, choice_, 1);
  jg_.S_Mbs(e->cc);
  jg_.S_Font(e->fo);
  jg_.S_Attr(e->att.Attr);
  jg_.S_Text(e->no, e->x1, e->y1, e->x2, e->y2, e->st);
}

void Recolourer::Point(int32_t no, int32_t) {
  const TZarEntPnt* e = At(jg_.EntPnt, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_PCol(choice_, 1);
  jg_.S_Attr(e->att.Attr);
  jg_.S_Ten(e->px, e->py);
}

void Recolourer::Mark(int32_t no, int32_t) {
  const TZarEntMark* e = At(jg_.EntMark, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_PCol(choice_, 1);
  jg_.S_Wid(e->att.Wid);
  jg_.S_Attr(e->att.Attr);
  jg_.S_Mark(e->px, e->py, e->bai, e->ang, e->cod);
}

// Layer and "z" bits from the dimension itself, line type and width from its line,
// text settings from its text.
void Recolourer::Dim(int32_t no, int32_t) {
  const TZarEntDim* e = At(jg_.EntDim, no);
  if (!e) return;
  const TZarEntLine& lin = e->lin;
  const TZarEntText& txt = e->txt;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Ltp(lin.att.Ltp, 0);
  jg_.S_Wid(lin.att.Wid);
  jg_.S_Mjs(0, txt.mw, txt.mh, txt.md, choice_, 1);
  jg_.S_Mbs(txt.cc);
  jg_.S_Font(txt.fo);
  jg_.S_Attr(e->att.Attr);
  jg_.S_Dim(lin.x1, lin.y1, lin.x2, lin.y2, txt.x1, txt.y1, txt.x2, txt.y2, txt.st);
}

// Solids take the chosen line colour, never their own solid colour.
void Recolourer::Solid2(int32_t no, int32_t) {
  const TZarEntSld2* e = At(jg_.EntSld2, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Wid(e->att.Wid);
  jg_.S_Attr(e->att.Attr);
  jg_.S_Solid2(e->x1, e->y1, e->x2, e->y2);
}

void Recolourer::Solid3(int32_t no, int32_t) {
  const TZarEntSld3* e = At(jg_.EntSld3, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Attr(e->att.Attr);
  jg_.S_Solid3(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3);
}

void Recolourer::Solid4(int32_t no, int32_t) {
  const TZarEntSld4* e = At(jg_.EntSld4, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Attr(e->att.Attr);
  jg_.S_Solid4(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3, e->x4, e->y4);
}

void Recolourer::SolidC(int32_t no, int32_t) {
  const TZarEntSldC* e = At(jg_.EntSldC, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Attr(e->att.Attr);
  jg_.S_SolidC(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->fl);
}

void Recolourer::SolidE(int32_t no, int32_t) {
  const TZarEntSldC* e = At(jg_.EntSldE, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Wid(e->att.Wid);
  jg_.S_Attr(e->att.Attr);
  jg_.S_SolidD(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->fl);
}

void Recolourer::SolidO(int32_t no, int32_t) {
  const TZarEntSldD* e = At(jg_.EntSldO, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Attr(e->att.Attr);
  jg_.S_SolidO(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->ri);
}

void Recolourer::SolidG(int32_t no, int32_t) {
  const TZarEntSldD* e = At(jg_.EntSldG, no);
  if (!e) return;
  Layer(e->att);
  jg_.S_Col(choice_, 1);
  jg_.S_Attr(e->att.Attr);
  jg_.S_SolidG(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->ri);
}

}  // namespace

TForm1::TForm1()
    : TForm(252, 101, u"tz37 - 線色変更"),
      Panel1(*this, {0, 0, 252, 60}),
      Label1(Panel1, {8, 12, 87, 16}, u"変更後の線色"),
      ComboBox1(Panel1, {109, 9, 121, 24}),
      Label2(Panel1, {1, 43, 250, 16}, u"", platform::TAlignment::Center),
      Panel2(*this, {0, 60, 252, 41}),
      Button1(Panel2, {4, 4, 85, 35}, u"ＯＫ (&Y)", true, false),
      Button2(Panel2, {100, 4, 130, 35}, u"キャンセル (&N)", false, true) {
  OnShow = [this] { FormShow(); };
  OnClose = [this] { FormClose(); };
  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Button2Click(); };
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormShow() {
  const std::u16string exe = platform::Application.ExeName();
  AppPath = FolderOf(exe);
  DatFile = ChangeExt(exe, u".dat");
  OpenDatFile();
  OKflag = false;

  ComboBox1.Items.Clear();
  ComboBox1.Items.Add(u"現在線色");
  for (int32_t i = 1; i <= 9; ++i) ComboBox1.Items.Add(u"線色" + IntStr(i));
  for (int32_t i = 1; i <= 256; ++i) ComboBox1.Items.Add(u"SXF-" + IntStr(i));
  ComboBox1.SetItemIndex(cb1);

  Label2.SetCaption(u"");

  JG = std::make_unique<TJGdata>();
  JG->OpenTempFile(AppPath + std::u16string(kExchangeFile));
  // The samples need the model's current colour and screen colours: after the reading.
  for (int32_t i = 0; i < ComboBox1.Items.Count(); ++i)
    ComboBox1.Items.SetSample(i, zar::EntrySampleRGB(*JG, i));
  JG->S_Init();
}

void TForm1::FormClose() {
  if (OKflag && JG) LineColourPass(ComboBox1.ItemIndex());
  JG.reset();
  SaveDatFile();
}

void TForm1::Button1Click() {
  OKflag = true;
  Close();
}

void TForm1::Button2Click() {
  OKflag = false;
  Close();
}

void TForm1::OpenDatFile() {
  TForm1& form = Form1 ? *Form1 : *this;
  form.SetLeft(kPositionDefault);
  form.SetTop(kPositionDefault);
  cb1 = 0;
  if (!FileExist(DatFile)) return;
  std::vector<std::u16string> lines;
  if (!platform::LoadLines(DatFile, lines)) return;
  if (lines.size() > 0) form.SetLeft(ToInt(lines[0]));
  if (lines.size() > 1) form.SetTop(ToInt(lines[1]));
  if (lines.size() > 2) cb1 = ToInt(lines[2]);
}

void TForm1::SaveDatFile() {
  const TForm1& form = Form1 ? *Form1 : *this;
  const std::vector<std::u16string> lines{IntStr(form.Left()), IntStr(form.Top()),
                                          IntStr(ComboBox1.ItemIndex())};
  if (!platform::SaveLines(DatFile, lines, true)) {
    if (FileExist(DatFile)) FileDelete(DatFile);
  }
}

void TForm1::LineColourPass(int32_t choice) {
  TJGdata& jg = *JG;
  jg.SendMem(u"hd");
  // Stored coordinates are in the units that "bz" announced; the host needs it again.
  if (jg.Zusun) jg.SendMem(u"bz");

  Recolourer out(jg, choice);
  for (int32_t i = 0; i < jg.EntN; ++i) {
    if (i % kProgressStep == 0) {
      Label2.SetCaption(u"処理中(ESC:中断)：" + IntStr(i + 1) + u"／" + IntStr(jg.EntN));
      Label2.Repaint();
      if (EscPressed()) {
        jg.StopZarGaibu();
        break;
      }
    }
    out.Entity(i);
  }

  // The host's current layer group and layer end as the exchange file gave them.
  jg.S_LGrp(jg.CurLGrp);
  jg.S_Lay(jg.CurLay);
  Label2.SetCaption(u"ファイル生成中です");
  Label2.Repaint();
  jg.SaveTempFile(AppPath + std::u16string(kExchangeFile));
}
