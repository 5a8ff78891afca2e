#include "app/Unit1.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tz37/exchange/ZarColour.h>
#include <tz37/exchange/ZarRecolour.h>
#include <tz37/exchange/ZarToolKit.h>
#include "platform/Files.h"
#include "platform/TextFile.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

TForm1* Form1 = nullptr;

namespace {

constexpr std::u16string_view kExchangeFile = u"ZAR_TEMP.TXT";
// Windows path separators, and the colon of a drive without a folder ("C:tz37.exe").
constexpr std::u16string_view kPathDelims = u"\\/:";

constexpr std::u16string_view kCaption = u"tz37 - 線色変更";

constexpr int32_t kPositionDefault = 50;

// A repaint of the progress label costs far more than the hundred entities between two
// progress steps, so the label is painted at most 25 times a second; its text still
// follows every step, and the next paint shows the latest.
constexpr std::chrono::milliseconds kRepaintPause{40};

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

// 3118 as "3,118".
std::u16string GroupDigits(int64_t n) {
  const std::u16string digits = [n] {
    const std::string a = std::to_string(n);
    return std::u16string(a.begin(), a.end());
  }();
  std::u16string s;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && digits[i - 1] != u'-' && (digits.size() - i) % 3 == 0) s += u',';
    s += digits[i];
  }
  return s;
}

// Room kept free in the status line: the font's size rounds differently at other DPIs and
// the Japanese font linked to Tahoma differs between systems.
constexpr int32_t kStatusMargin = 8;

// A further line of the status label, at 96 DPI: Tahoma's line is 16 px, the font that Wine
// draws in its place 19 px; the room is kept for the taller.
constexpr int32_t kStatusLineHeight = 20;
// The panel above the buttons, as laid out.
constexpr int32_t kLayoutPanel1Height = 60;

// The status line's wordings, one fact to a line. {n} is the count of entities that OK
// redraws, {b} of block insertions, {d} of entities that cannot be drawn (which OK leaves
// out, so that they are gone from the drawing); counts are shown with grouped digits.
// The user guides quote these wordings, and the package check reads them from here.
struct TStatusWordings {
  std::u16string_view redraw = u"図形 {n} 個を変更します";
  std::u16string_view nothing = u"変更する図形がありません";
  std::u16string_view noneRedrawn = u"線色を変える図形はありません";
  std::u16string_view degenerate = u"描けない図形 {d} 個は消えます";
  std::u16string_view degenerateShort = u"描けない {d} 個は消えます";
  std::u16string_view blocks = u"ブロック {b} 個は書き戻しません";
  std::u16string_view missing = u"ZAR_TEMP.TXT が見つかりません";
  std::u16string_view unreadable = u"ZAR_TEMP.TXT を読み込めません";
  std::u16string_view damaged = u"ZAR_TEMP.TXT が壊れています\nＯＫを押しても図形は変わりません";
};
constexpr TStatusWordings kStatusWordings;

// What the dialog tells before OK about the exchange file it found.
std::u16string ReceivedText(bool read, bool there, bool damaged, const zar::RecolourCount& c,
                            int32_t degenerate, int32_t width) {
  if (!read) return std::u16string(there ? kStatusWordings.unreadable : kStatusWordings.missing);
  if (damaged) return std::u16string(kStatusWordings.damaged);
  return SelectionStatus(c.entities, c.blocks, degenerate, width);
}

// Why a save failed, in the words of the system's error.
const char16_t* SaveFailureReason(platform::TWriteFailure why) {
  switch (why) {
    case platform::TWriteFailure::NoAccess:
      return u"フォルダーまたはファイルに書き込む権限がありません。";
    case platform::TWriteFailure::DiskFull: return u"ディスクの空き容量が足りません。";
    case platform::TWriteFailure::InUse: return u"ファイルが他のプログラムで使用中です。";
    default: return u"ファイルを書き込めませんでした。";
  }
}

std::u16string SaveFailureText(const std::u16string& path) {
  return u"図形は変更されませんでした。\n" +
         std::u16string(SaveFailureReason(platform::LastWriteFailure())) + u"\n\n" + path;
}

}  // namespace

int32_t EstimatedTextWidth(std::u16string_view text) {
  // Tahoma at 13 px, with the full-width characters from the linked Japanese font; an
  // estimate a little above what Wine draws, so a line judged to fit does fit.
  int32_t w = 0;
  for (const char16_t ch : text) {
    if (ch == u' ' || ch == u',' || ch == u'.')
      w += 4;
    else if (ch < 0x80)
      w += 7;
    else if (ch >= 0xFF61 && ch <= 0xFF9F)  // half-width katakana
      w += 7;
    else
      w += 13;
  }
  return w;
}

namespace {

// A wording with its counts filled in.
std::u16string StatusWording(std::u16string_view wording, int32_t entities, int32_t blocks,
                             int32_t degenerate) {
  std::u16string s;
  for (size_t i = 0; i < wording.size(); ++i) {
    if (wording[i] == u'{' && i + 2 < wording.size() && wording[i + 2] == u'}') {
      const char16_t which = wording[i + 1];
      s += GroupDigits(which == u'n' ? entities : which == u'b' ? blocks : degenerate);
      i += 2;
    } else {
      s += wording[i];
    }
  }
  return s;
}

}  // namespace

std::u16string SelectionStatus(int32_t entities, int32_t blocks, int32_t degenerate, int32_t width) {
  const auto fill = [&](std::u16string_view w) { return StatusWording(w, entities, blocks, degenerate); };
  const auto fits = [&](const std::u16string& line) {
    return EstimatedTextWidth(line) + kStatusMargin <= width;
  };
  if (blocks == 0 && degenerate == 0)
    return fill(entities == 0 ? kStatusWordings.nothing : kStatusWordings.redraw);
  // One fact to a line: redrawn, gone, not written back. The shorter wording only where the
  // longer would not fit.
  std::u16string s = fill(entities == 0 ? kStatusWordings.noneRedrawn : kStatusWordings.redraw);
  if (degenerate > 0) {
    const std::u16string line = fill(kStatusWordings.degenerate);
    s += u"\n" + (fits(line) ? line : fill(kStatusWordings.degenerateShort));
  }
  if (blocks > 0) s += u"\n" + fill(kStatusWordings.blocks);
  return s;
}

int32_t StatusLineCount(std::u16string_view status) {
  int32_t lines = 1;
  for (const char16_t ch : status)
    if (ch == u'\n') ++lines;
  return lines;
}

TForm1::TForm1()
    : TForm(252, 101, std::u16string(kCaption)),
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
  // A run killed while saving left its temporary files in the host's folder; clear them.
  platform::RemoveLeftoverTemporaries(AppPath + std::u16string(kExchangeFile));
  platform::RemoveLeftoverTemporaries(DatFile);
  OpenDatFile();
  OKflag = false;

  ComboBox1.Items.Clear();
  ComboBox1.Items.Add(u"現在線色");
  for (int32_t i = 1; i <= 9; ++i) ComboBox1.Items.Add(u"線色" + IntStr(i));
  for (int32_t i = 1; i <= 256; ++i) ComboBox1.Items.Add(u"SXF-" + IntStr(i));
  ComboBox1.SetItemIndex(cb1);

  JG = std::make_unique<TJGdata>();
  const std::u16string exchange = AppPath + std::u16string(kExchangeFile);
  const bool read = JG->OpenTempFile(exchange);
  const bool there = read || platform::PathExists(exchange);
  // A text that ends at a zero character before the end of the file is only the first part
  // of the selection: "hd" would have the host delete the rest, so OK writes nothing.
  Damaged = read && JG->LastRead().cut;
  const std::u16string status =
      ReceivedText(read, there, Damaged, zar::CountRecolour(*JG),
                   zar::kit::CountLeftOut(*JG).degenerateTotal, Label2.Bounds().Width);
  FitStatusLines(StatusLineCount(status));
  Label2.SetCaption(status);
  // The samples need the model's current colour and screen colours: after the reading.
  for (int32_t i = 0; i < ComboBox1.Items.Count(); ++i)
    ComboBox1.Items.SetSample(i, zar::EntrySampleRGB(*JG, i));
  JG->S_Init();
}

// The status label holds one line in the layout; every further line makes it, its panel and
// the dialog taller by one line of the font, and the buttons move down with them.
void TForm1::FitStatusLines(int32_t lines) {
  const int32_t extra = kStatusLineHeight * (std::max(lines, int32_t{1}) - 1);
  const platform::TBounds client = Bounds(), panel1 = Panel1.Bounds(), label2 = Label2.Bounds(),
                          panel2 = Panel2.Bounds();
  const int32_t grow = kLayoutPanel1Height + extra - panel1.Height;
  if (grow == 0) return;
  SetBounds({client.Left, client.Top, client.Width, client.Height + grow});
  Panel1.SetBounds({panel1.Left, panel1.Top, panel1.Width, panel1.Height + grow});
  Label2.SetBounds({label2.Left, label2.Top, label2.Width, label2.Height + grow});
  Panel2.SetBounds({panel2.Left, panel2.Top + grow, panel2.Width, panel2.Height});
}

void TForm1::FormClose() {
  if (OKflag && JG && !Damaged) LineColourPass(ComboBox1.ItemIndex());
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
  const std::u16string exchange = AppPath + std::u16string(kExchangeFile);
  // The answer goes to the file as it is made; where it cannot, to the buffer as before.
  jg.StreamTempFile(exchange);
  std::optional<std::chrono::steady_clock::time_point> lastPaint;  // none before the first
  zar::RecolourAll(jg, choice, [&](int32_t i, int32_t n) {
    Label2.SetCaption(u"処理中(ESC:中断)：" + IntStr(i + 1) + u"／" + IntStr(n));
    const auto now = ProgressClock();
    if (!lastPaint || now - *lastPaint >= kRepaintPause) {
      Label2.Repaint();
      lastPaint = now;
    }
    return EscPressed();
  });
  Label2.SetCaption(u"ファイル生成中です");
  Label2.Repaint();
  // The host changes nothing now; without a word the user would find out only in the drawing.
  if (!jg.SaveTempFile(exchange))
    ShowMessageBox(SaveFailureText(exchange), std::u16string(kCaption),
                   platform::TMessageIcon::Error);
}
