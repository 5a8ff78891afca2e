#include "app/Unit1.h"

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

// What the dialog tells before OK about the exchange file it found.
std::u16string ReceivedText(bool read, bool there, const zar::RecolourCount& c, int32_t degenerate,
                            int32_t width) {
  if (!read)
    return std::u16string(kExchangeFile) + (there ? u" を読み込めません" : u" が見つかりません");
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

std::u16string SelectionStatus(int32_t entities, int32_t blocks, int32_t degenerate, int32_t width) {
  if (blocks == 0 && degenerate == 0)
    return entities == 0 ? u"変更する図形がありません" : u"図形 " + GroupDigits(entities) + u" 個を変更します";
  const std::u16string n = GroupDigits(entities), b = GroupDigits(blocks), d = GroupDigits(degenerate);
  // Most descriptive first; the last is taken even when nothing fits.
  std::vector<std::u16string> forms;
  const auto add = [&](std::u16string head, const char16_t* blockWord, const char16_t* degenerateWord) {
    if (blocks > 0) head += u"、" + std::u16string(blockWord) + b + u" 個は対象外";
    if (degenerate > 0) head += u"、" + std::u16string(degenerateWord) + d + u" 個は消えます";
    forms.push_back(std::move(head));
  };
  const std::u16string shortHead = entities == 0 ? u"変更なし" : n + u" 個を変更";
  add(entities == 0 ? u"変更する図形なし" : u"図形 " + n + u" 個を変更", u"ブロック ", u"描けない ");
  add(shortHead, u"ブロック ", u"描けない ");
  add(shortHead, u"", u"");
  // Neither redrawn: what is left out, block or not, in one count.
  const std::u16string out = GroupDigits(int64_t{blocks} + degenerate);
  forms.push_back((entities == 0 ? u"変更なし" : u"変更 " + n + u" 個") + u"、対象外 " + out + u" 個");
  for (const auto& f : forms)
    if (EstimatedTextWidth(f) + kStatusMargin <= width) return f;
  return forms.back();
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
  Label2.SetCaption(
      ReceivedText(read, there, zar::CountRecolour(*JG), zar::kit::CountLeftOut(*JG).degenerateTotal,
                   Label2.Bounds().Width));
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
