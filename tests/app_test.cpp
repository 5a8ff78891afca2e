// The line-colour dialog on the headless form layer: settings file, colour list, the
// recolouring pass and the exchange file it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KindLists.h"
#include "TestUtil.h"
#include <tz37/exchange/ZarEntities.h>
#include "app/Unit1.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/FormsTesting.h"
#include "platform/KeyState.h"

namespace {

namespace hl = platform::headless;

const std::string kBom = "\xEF\xBB\xBF";

// The bytes of a written file: optional UTF-8 mark, CR LF after every line.
std::string Crlf(const std::vector<std::string>& lines, bool bom) {
  std::string out = bom ? kBom : std::string();
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An attribute block with a colour and an indicated point that the pass must never use.
TZarEntAttr Att(int32_t lgrp, int32_t lay, int32_t ltp, int32_t wid, int32_t attr) {
  return TZarEntAttr{3, lgrp, lay, 7, ltp, wid, attr};
}

// Appends records to a model the way the reader does: index entry, then the record.
struct ModelFill {
  TJGdata& jg;

  // A record of kind K.
  template <zar::EntKind K>
  auto& Add() {
    auto [list, n] = tztest::ListOf<K>(jg);
    if (static_cast<size_t>(n) >= list.size()) list.resize(list.size() + 1000);
    Index(zar::KindNo(K), n);
    return list[static_cast<size_t>(n++)];
  }
  void Index(int32_t kind, int32_t no) {
    if (static_cast<size_t>(jg.EntN) >= jg.EntNo.size()) jg.EntNo.resize(jg.EntNo.size() + 1000);
    jg.EntNo[static_cast<size_t>(jg.EntN)] = TZarEntNo{kind, no};
    ++jg.EntN;
  }
  void Line(const TZarEntAttr& att, int32_t crv, double x1, double y1, double x2, double y2) {
    auto& e = Add<zar::EntKind::Line>();
    e.att = att;
    e.CrvNo = crv;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
  }
  void Circle(const TZarEntAttr& att, double cx, double cy, double cr) {
    auto& e = Add<zar::EntKind::Circle>();
    e.att = att;
    e.cx = cx;
    e.cy = cy;
    e.cr = cr;
  }
};

struct EscapeScript {
  int calls = 0;
  int downFromCall = 1;  // the call (1-based) from which Escape is held
  static bool Down(void* self) {
    auto* s = static_cast<EscapeScript*>(self);
    return ++s->calls >= s->downFromCall;
  }
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Reset();
    hl::SetExeName(dir.file("tz37.exe"));
  }
  void TearDown() override {
    form.reset();
    platform::SetEscapeKeySource(nullptr, nullptr);
    platform::SimulateWriteFailure(-1);
    hl::Reset();
  }

  std::filesystem::path Exchange() const { return dir.path() / "ZAR_TEMP.TXT"; }
  std::filesystem::path Dat() const { return dir.path() / "tz37.dat"; }
  std::string ExchangeBytes() const { return tztest::ReadBytes(Exchange()); }

  // A fresh dialog, shown: FormShow has read the settings and the exchange file.
  TForm1& Show() {
    form.reset();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->ProgressClock = clock;
    form->Show();
    return *form;
  }
  // Shows the dialog, lets `fill` add to the model, picks `choice` and presses OK.
  std::string RunOk(int32_t choice, const std::function<void(TJGdata&)>& fill = {}) {
    TForm1& f = Show();
    if (fill) fill(*f.JG);
    f.ComboBox1.SetItemIndex(choice);
    f.Button1.Click();
    return ExchangeBytes();
  }

  tztest::ScratchDir dir;
  std::unique_ptr<TForm1> form;
  // The pass's clock: unless a test says otherwise, every progress step comes 40 ms
  // after the last, so that every one of them is painted.
  std::chrono::steady_clock::time_point now;
  std::function<std::chrono::steady_clock::time_point()> clock = [this] {
    return now += std::chrono::milliseconds(40);
  };
};

// ---- show: list, position, remembered choice ----

TEST_F(AppTest, ShowWithoutSettingsOpensAt50x50WithCurrentColourAndFullList) {
  TForm1& f = Show();
  EXPECT_EQ(f.Left(), 50);
  EXPECT_EQ(f.Top(), 50);
  EXPECT_EQ(f.ComboBox1.ItemIndex(), 0);
  ASSERT_EQ(f.ComboBox1.Items.Count(), 266);
  EXPECT_EQ(f.ComboBox1.Items[0], u"現在線色");
  EXPECT_EQ(f.ComboBox1.Items[1], u"線色1");
  EXPECT_EQ(f.ComboBox1.Items[9], u"線色9");
  EXPECT_EQ(f.ComboBox1.Items[10], u"SXF-1");
  EXPECT_EQ(f.ComboBox1.Items[265], u"SXF-256");
  EXPECT_EQ(f.Label2.Caption(), u"ZAR_TEMP.TXT が見つかりません");
  ASSERT_TRUE(f.JG);
  EXPECT_EQ(f.JG->EntN, 0);
  EXPECT_TRUE(f.Visible());
}

TEST_F(AppTest, ShowingTwiceRefillsTheListInsteadOfAppending) {
  TForm1& f = Show();
  f.FormShow();
  EXPECT_EQ(f.ComboBox1.Items.Count(), 266);
}

struct SettingsReadCase {
  const char* name;
  bool exists;
  std::string bytes;
  int32_t left, top, index;
};

TEST_F(AppTest, SettingsFileIsReadInAnyEncodingWithDefaultsForWhatIsMissing) {
  static const char kUtf16[] = "\xFF\xFE" "3\0" "0\0" "\r\0\n\0" "4\0" "0\0" "\r\0\n\0" "2\0";
  const std::string utf16le(kUtf16, sizeof kUtf16 - 1);
  const SettingsReadCase cases[] = {
      {"no file", false, "", 50, 50, 0},
      {"empty file", true, "", 50, 50, 0},
      {"only the left edge", true, "120", 120, 50, 0},
      {"bad first line", true, "abc\r\n7\r\n5\r\n", 0, 7, 5},
      {"LF and extra lines", true, "10\n20\n3\n99\n", 10, 20, 3},
      {"UTF-8 with mark, CR only", true, kBom + "-5\r60\r9", -5, 60, 9},
      {"UTF-16 LE", true, utf16le, 30, 40, 2},
      {"last entry", true, "1\r\n2\r\n265\r\n", 1, 2, 265},
      {"index past the list", true, "1\r\n2\r\n266\r\n", 1, 2, -1},
      {"index -1", true, "1\r\n2\r\n-1\r\n", 1, 2, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Dat());
    if (c.exists) tztest::WriteBytes(Dat(), c.bytes);
    TForm1& f = Show();
    EXPECT_EQ(f.Left(), c.left);
    EXPECT_EQ(f.Top(), c.top);
    EXPECT_EQ(f.ComboBox1.ItemIndex(), c.index);
  }
}

// ---- the status line before OK: what the exchange file holds ----

// n line records, one per line.
std::string Lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "0 " + std::to_string(i) + " 1 " + std::to_string(i) + "\r\n";
  return out;
}

TEST_F(AppTest, StatusLineSaysWhatOkWillRedrawOrWhyThereIsNothing) {
  const std::string block = "BL 1 2 \"部品A\r\n";
  struct Case {
    const char* name;
    std::optional<std::string> exchange;  // none: no file; "<dir>": a folder of that name
    std::u16string shown;
  };
  const Case cases[] = {
      {"entities only", kBom + "lg0\r\nly0\r\n" + Lines(2) + "ci 0 0 1\r\n", u"図形 3 個を変更します"},
      {"grouping at 1,000", Lines(1000), u"図形 1,000 個を変更します"},
      {"no grouping below it", Lines(999), u"図形 999 個を変更します"},
      {"entities and blocks", Lines(14) + block, u"図形 14 個を変更します\nブロック 1 個は書き戻しません"},
      {"grouped counts, both kinds left out", Lines(12345) + block + block + "5 5 5 5\r\n",
       u"図形 12,345 個を変更します\n描けない図形 1 個は消えます\nブロック 2 個は書き戻しません"},
      // OK sends nothing for a line of one point, a circle without radius or a blank text:
      // after "hd" they are gone.
      {"degenerate entities", Lines(2) + "5 5 5 5\r\nci 0 0 0\r\nch 0 0 1 0 \"\r\n",
       u"図形 2 個を変更します\n描けない図形 3 個は消えます"},
      {"blocks and degenerate entities", Lines(1) + block + "ch 0 0 0 0 \"A\r\n",
       u"図形 1 個を変更します\n描けない図形 1 個は消えます\nブロック 1 個は書き戻しません"},
      {"nothing to redraw", "5 5 5 5\r\n", u"線色を変える図形はありません\n描けない図形 1 個は消えます"},
      {"blocks only", block, u"線色を変える図形はありません\nブロック 1 個は書き戻しません"},
      // Cut at a zero byte: the entities after it were never read.
      {"cut at a zero byte", Lines(2) + std::string(1, '\0') + Lines(3),
       u"ZAR_TEMP.TXT が壊れています\nＯＫを押しても図形は変わりません"},
      {"no entity", kBom + "lg0\r\nly0\r\nlc2\r\n", u"変更する図形がありません"},
      {"empty file", "", u"変更する図形がありません"},
      {"missing file", std::nullopt, u"ZAR_TEMP.TXT が見つかりません"},
      {"a folder in its place", "<dir>", u"ZAR_TEMP.TXT を読み込めません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Exchange());
    if (c.exchange == "<dir>")
      std::filesystem::create_directory(Exchange());
    else if (c.exchange)
      tztest::WriteBytes(Exchange(), *c.exchange);
    TForm1& f = Show();
    EXPECT_EQ(f.Label2.Caption(), c.shown);
    // Set before the window is shown, not painted: the progress texts stay the only repaints.
    EXPECT_TRUE(hl::RepaintsOf(f.Label2).empty());
    f.Button2.Click();
  }
}

// The status label is 250 px wide: one fact to a line, each in the longest wording that fits.
TEST(StatusLine, SaysOneFactToALineInTheWordingThatFits) {
  struct Case {
    int32_t entities, blocks, degenerate, width;
    std::u16string shown;
  };
  constexpr int32_t kMax = 2147483647;
  const Case cases[] = {
      {3118, 0, 0, 250, u"図形 3,118 個を変更します"},
      {kMax, 0, 0, 250, u"図形 2,147,483,647 個を変更します"},
      {0, 0, 0, 250, u"変更する図形がありません"},
      {3, 1, 0, 250, u"図形 3 個を変更します\nブロック 1 個は書き戻しません"},
      {1, 0, 2, 250, u"図形 1 個を変更します\n描けない図形 2 個は消えます"},
      // Nothing redrawn, but something gone: never "no change".
      {0, 0, 1, 250, u"線色を変える図形はありません\n描けない図形 1 個は消えます"},
      {0, 12345, 6789, 250,
       u"線色を変える図形はありません\n描けない図形 6,789 個は消えます\nブロック 12,345 個は書き戻しません"},
      {2337, 94, 781, 250,
       u"図形 2,337 個を変更します\n描けない図形 781 個は消えます\nブロック 94 個は書き戻しません"},
      {1234567, 1234567, 1234567, 250,
       u"図形 1,234,567 個を変更します\n描けない図形 1,234,567 個は消えます\nブロック 1,234,567 個は書き戻しません"},
      // The degenerate line without its noun where the count is too long for it.
      {kMax, kMax, kMax, 250,
       u"図形 2,147,483,647 個を変更します\n描けない 2,147,483,647 個は消えます\nブロック 2,147,483,647 個は書き戻しません"},
      {1, 0, 5, 100, u"図形 1 個を変更します\n描けない 5 個は消えます"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entities << " " << c.blocks << " " << c.degenerate);
    const std::u16string shown = SelectionStatus(c.entities, c.blocks, c.degenerate, c.width);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(StatusLineCount(shown), 1 + (c.blocks > 0) + (c.degenerate > 0));
    // Every line fits the label for counts of up to eight digits.
    if (c.entities < 100000000 && c.blocks < 100000000 && c.degenerate < 100000000 && c.width == 250)
      for (size_t start = 0; start <= shown.size();) {
        const size_t end = std::min(shown.find(u'\n', start), shown.size());
        EXPECT_LE(EstimatedTextWidth(shown.substr(start, end - start)), 242);
        start = end + 1;
      }
  }
}

// Widths of the dialog's status texts as drawn under Wine: the estimate is never below
// them, and not so far above that lines that fit are given up.
TEST(StatusLine, WidthEstimateCoversMeasuredWidths) {
  struct Case {
    std::u16string text;
    int32_t measured;
  };
  const Case cases[] = {
      {u"変更する図形がありません", 156},
      {u"図形 1 個を変更、描けない 2 個は消えます", 247},
      {u"図形 1,234 個を変更、ブロック 2 個は対象外", 259},
      {u"図形 2,337 個を変更、描けない 781 個は消えます", 286},
      {u"図形 2,337 個を変更、ブロック 94 個は対象外、描けない図形 781 個は消えます", 462},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.measured);
    const int32_t estimate = EstimatedTextWidth(c.text);
    EXPECT_GE(estimate, c.measured);
    EXPECT_LE(estimate, c.measured + 8);
  }
}

// ---- close: settings written every time, exchange file only after OK ----

enum class CloseBy { Ok, Cancel, CloseBox };

void CloseDialog(TForm1& f, CloseBy by) {
  switch (by) {
    case CloseBy::Ok: f.Button1.Click(); break;
    case CloseBy::Cancel: f.Button2.Click(); break;
    case CloseBy::CloseBox: f.Close(); break;
  }
}

TEST_F(AppTest, EveryCloseWritesPositionAndIndexAsThreeUtf8Lines) {
  struct Case {
    CloseBy by;
    int32_t left, top, index;
    std::string expected;
  };
  const Case cases[] = {
      {CloseBy::Ok, 50, 50, 3, "\xEF\xBB\xBF" "50\r\n50\r\n3\r\n"},
      {CloseBy::Cancel, 50, 50, 3, "\xEF\xBB\xBF" "50\r\n50\r\n3\r\n"},
      {CloseBy::CloseBox, 50, 50, 3, "\xEF\xBB\xBF" "50\r\n50\r\n3\r\n"},
      {CloseBy::Cancel, 300, -20, -1, "\xEF\xBB\xBF" "300\r\n-20\r\n-1\r\n"},
      {CloseBy::Ok, 0, 0, 265, "\xEF\xBB\xBF" "0\r\n0\r\n265\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.by));
    // A longer old file: the new one has exactly three lines.
    tztest::WriteBytes(Dat(), "1\r\n2\r\n4\r\n5\r\n6\r\n");
    TForm1& f = Show();
    f.SetLeft(c.left);
    f.SetTop(c.top);
    f.ComboBox1.SetItemIndex(c.index);
    CloseDialog(f, c.by);
    EXPECT_TRUE(f.Closed());
    EXPECT_FALSE(f.JG);
    EXPECT_EQ(tztest::ReadBytes(Dat()), c.expected);
  }
}

TEST_F(AppTest, FailedSettingsWriteDeletesTheOldFile) {
  tztest::WriteBytes(Dat(), "1\r\n2\r\n3\r\n");
  TForm1& f = Show();
  platform::SimulateWriteFailure(0);
  f.Button2.Click();
  platform::SimulateWriteFailure(-1);
  EXPECT_FALSE(std::filesystem::exists(Dat()));
}

TEST_F(AppTest, CancelAndCloseBoxLeaveTheExchangeFileByteIdentical) {
  const std::string host = kBom + "lg0\r\nly0\r\nlc2\r\n0 0 1 0\r\n";
  for (CloseBy by : {CloseBy::Cancel, CloseBy::CloseBox}) {
    tztest::WriteBytes(Exchange(), host);
    TForm1& f = Show();
    f.ComboBox1.SetItemIndex(12);
    CloseDialog(f, by);
    EXPECT_EQ(ExchangeBytes(), host);
    EXPECT_TRUE(hl::RepaintsOf(f.Label2).empty());
  }
}

// A file cut by a zero byte holds only the first part of the selection; "hd" would have the
// host delete the rest. Every close, OK included, leaves the file as the host wrote it.
TEST_F(AppTest, ExchangeFileCutByAZeroByteIsLeftAsTheHostWroteIt) {
  const std::string host = kBom + "lg0\r\nly0\r\nlc2\r\n0 0 1 0\r\n" + std::string(1, '\0') +
                           "ci 0 0 5\r\n1 1 2 2\r\n";
  for (CloseBy by : {CloseBy::Ok, CloseBy::Cancel, CloseBy::CloseBox}) {
    tztest::WriteBytes(Exchange(), host);
    TForm1& f = Show();
    EXPECT_EQ(f.Label2.Caption(), u"ZAR_TEMP.TXT が壊れています\nＯＫを押しても図形は変わりません");
    f.ComboBox1.SetItemIndex(12);
    CloseDialog(f, by);
    EXPECT_EQ(ExchangeBytes(), host);
    EXPECT_TRUE(hl::RepaintsOf(f.Label2).empty());
    EXPECT_TRUE(hl::MessageBoxes().empty());
    EXPECT_EQ(tztest::ReadBytes(Dat()), kBom + "50\r\n50\r\n12\r\n");
  }
}

// The save failed after OK: one message box owned by the dialog says so, and the close goes
// on as usual (the settings are saved). The exchange file is gone or as the host wrote it.
TEST_F(AppTest, FailedSaveIsShownInAMessageBoxThenTheCloseGoesOn) {
  const std::string host = kBom + "lg0\r\nly0\r\n0 0 1 0\r\n";
  const std::u16string path = dir.file("ZAR_TEMP.TXT");
  const std::u16string notChanged = u"図形は変更されませんでした。\n";
  struct Case {
    const char* name;
    bool folder;  // a folder of the exchange file's name, instead of the host's file
    long long okBytes;
    bool inUse;  // another program keeps the exchange file open longer than the save waits
    std::u16string reason;
    bool datWritten;  // a full disk takes the settings file too
  };
  const Case cases[] = {
      {"disk full at once", false, 0, false, u"ディスクの空き容量が足りません。", false},
      {"disk full after 5 bytes", false, 5, false, u"ディスクの空き容量が足りません。", false},
      {"folder in the way", true, -1, false, u"フォルダーまたはファイルに書き込む権限がありません。",
       true},
      {"in use beyond the wait", false, -1, true, u"ファイルが他のプログラムで使用中です。", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hl::Reset();
    hl::SetExeName(dir.file("tz37.exe"));
    std::filesystem::remove_all(Exchange());
    std::filesystem::remove(Dat());
    if (c.folder)
      std::filesystem::create_directory(Exchange());
    else
      tztest::WriteBytes(Exchange(), host);
    TForm1& f = Show();
    f.ComboBox1.SetItemIndex(2);
    platform::SimulateWriteFailure(c.okBytes);
    if (c.inUse)
      platform::SimulateReplaceFailure(path, platform::TWriteFailure::InUse, std::chrono::seconds(20));
    f.Button1.Click();
    platform::SimulateReplaceFailure(path, platform::TWriteFailure::None, {});
    platform::SimulateWriteFailure(-1);

    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    const auto& box = hl::MessageBoxes()[0];
    EXPECT_EQ(box.owner, &f);
    EXPECT_EQ(box.caption, u"tz37 - 線色変更");
    EXPECT_EQ(box.icon, platform::TMessageIcon::Error);
    EXPECT_EQ(box.text, notChanged + c.reason + u"\n\n" + path);
    EXPECT_TRUE(f.Closed());
    EXPECT_FALSE(std::filesystem::is_regular_file(Exchange()));
    if (c.datWritten)
      EXPECT_EQ(tztest::ReadBytes(Dat()), kBom + "50\r\n50\r\n2\r\n");
    else
      EXPECT_FALSE(std::filesystem::exists(Dat()));
  }
}

TEST_F(AppTest, OnlyAFailedSaveShowsAMessage) {
  const std::string host = kBom + "lg0\r\nly0\r\n" + Lines(150);
  // No settings file in any run; it is written at every close, so it is removed first.
  const std::function<void(TForm1&)> closes[] = {
      [](TForm1& f) { f.Button2.Click(); },  // Cancel
      [](TForm1& f) { f.Close(); },          // the close box
      [](TForm1& f) { f.Button1.Click(); },  // OK, Escape held from the second look on
      [](TForm1& f) { f.Button1.Click(); },  // OK, a good save
  };
  EscapeScript esc{0, 2};
  for (size_t k = 0; k < std::size(closes); ++k) {
    SCOPED_TRACE(k);
    std::filesystem::remove(Dat());
    tztest::WriteBytes(Exchange(), host);
    platform::SetEscapeKeySource(k == 2 ? &EscapeScript::Down : nullptr, k == 2 ? &esc : nullptr);
    TForm1& f = Show();
    closes[k](f);
    EXPECT_TRUE(f.Closed());
    EXPECT_TRUE(hl::MessageBoxes().empty());
  }
}

// A scanner or another tool that has the exchange or the settings file open for a moment
// only delays the save: the same bytes as without it, and no message.
TEST_F(AppTest, ABriefOpenOfAFileChangesNothing) {
  const std::string host = kBom + "lg0\r\nly0\r\nlc2\r\n" + Lines(3);
  const auto okRun = [&](const std::filesystem::path& held) {
    tztest::WriteBytes(Exchange(), host);
    std::filesystem::remove(Dat());
    hl::Reset();
    hl::SetExeName(dir.file("tz37.exe"));
    const auto heldFor = std::chrono::milliseconds(held.empty() ? 0 : 300);
    platform::SimulateReplaceFailure(held.u16string(), platform::TWriteFailure::InUse, heldFor);
    const auto start = std::chrono::steady_clock::now();
    RunOk(5);
    EXPECT_GE(std::chrono::steady_clock::now() - start, heldFor);  // the file was in the way
    platform::SimulateReplaceFailure(held.u16string(), platform::TWriteFailure::None, {});
    EXPECT_TRUE(hl::MessageBoxes().empty());
    return ExchangeBytes() + "|" + tztest::ReadBytes(Dat());
  };
  const std::string undisturbed = okRun({});
  EXPECT_EQ(undisturbed.rfind(kBom + "hd\r\n", 0), 0u);
  EXPECT_EQ(undisturbed.substr(undisturbed.find('|')), "|" + kBom + "50\r\n50\r\n5\r\n");
  EXPECT_EQ(okRun(Exchange()), undisturbed);
  EXPECT_EQ(okRun(Dat()), undisturbed);
}

TEST_F(AppTest, CloseRunsTheCloseHandlerOnce) {
  TForm1& f = Show();
  f.Button1.Click();
  f.Button1.Click();
  f.Close();
  EXPECT_EQ(hl::RepaintsOf(f.Label2), std::vector<std::u16string>{u"ファイル生成中です"});
}

// ---- the pass ----

// The run of the host's file through the dialog: two lines of one polyline in SXF-3.
TEST_F(AppTest, OkRewritesTheExchangeFileAsHostCommands) {
  tztest::WriteBytes(Exchange(), kBom +
                                     "lg0\r\nly0\r\nlc2\r\nlt1\r\npl\r\n"
                                     "0 0 10 0\r\n10 0 10 10\r\n#\r\n");
  hl::SetUserActions([](platform::TForm& shown) {
    auto& f = static_cast<TForm1&>(shown);
    f.ComboBox1.SetItemIndex(12);
    f.Button1.Click();
  });
  platform::Application.Initialize();
  platform::Application.SetMainFormOnTaskBar(true);
  platform::Application.SetTitle(u"tz37 - 線色変更");
  platform::Application.CreateForm(Form1);
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(platform::Application.MainForm(), Form1);
  platform::Application.Run();
  EXPECT_TRUE(Form1->Closed());
  EXPECT_EQ(ExchangeBytes(), Crlf({"hd", "lg0", "ly0", "lc103", "lt1", "pl", "0 0 10 0",
                                   "10 0 10 10", "#"},
                                  true));
  EXPECT_EQ(tztest::ReadBytes(Dat()), kBom + "50\r\n50\r\n12\r\n");
}

TEST_F(AppTest, ChoiceMapsToHostColourForLinesAndPoints) {
  struct Case {
    int32_t choice;
    const char* colour;
  };
  const Case cases[] = {{0, "5"},    {-1, "5"},    {1, "1"},    {9, "9"},
                        {10, "101"}, {12, "103"}, {265, "356"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    // Colour 5 is the drawing's current colour; the entities' own colour is 2.
    tztest::WriteBytes(Exchange(), "lc5\r\nlt1\r\nlc2\r\npn2\r\n0 0 1 0\r\npt 2 3\r\n");
    const std::string c1 = c.colour;
    EXPECT_EQ(RunOk(c.choice), Crlf({"hd", "lg0", "ly0", "lc" + c1, "lt1", "0 0 1 0", "pn" + c1,
                                     "pt 2 3"},
                                    false));
  }
}

TEST_F(AppTest, RememberedIndexOutsideTheListIsStoredAsMinusOneAndColoursLikeCurrent) {
  tztest::WriteBytes(Dat(), "50\r\n50\r\n300\r\n");
  tztest::WriteBytes(Exchange(), "lc5\r\n0 0 1 0\r\n");
  TForm1& f = Show();
  EXPECT_EQ(f.ComboBox1.ItemIndex(), -1);
  f.Button1.Click();
  EXPECT_EQ(ExchangeBytes(), Crlf({"hd", "lg0", "ly0", "lc5", "lt1", "0 0 1 0"}, false));
  EXPECT_EQ(tztest::ReadBytes(Dat()), kBom + "50\r\n50\r\n-1\r\n");
  EXPECT_EQ(Show().ComboBox1.ItemIndex(), -1);
}

TEST_F(AppTest, MissingExchangeFileGivesHdAndTheCurrentLayerOnly) {
  EXPECT_EQ(RunOk(3), Crlf({"hd", "lg0", "ly0"}, false));
  EXPECT_TRUE(hl::RepaintsOf(form->Label2) == std::vector<std::u16string>{u"ファイル生成中です"});
}

// One entity of every kind, each with values that show which fields the pass sends.
TEST_F(AppTest, EveryKindSendsItsAttributeCommandsInOrder) {
  const std::u16string font = u"<ＭＳ 明朝>";
  const std::string out = RunOk(3, [&](TJGdata& jg) {
    jg.MojiCode = true;
    jg.WidF = true;
    ModelFill m{jg};
    m.Line(Att(1, 2, 15, 1, 1), 0, 0, 0, 10, 0);
    m.Circle(Att(1, 2, 3, 2, 0), 5, 5, 2);
    {
      auto& e = m.Add<zar::EntKind::Arc>();
      e = TZarEntArc{Att(1, 2, 3, 2, 2), 1, 2, 3, 0, 90, 1, 0};
    }
    {
      auto& e = m.Add<zar::EntKind::Text>();
      e.att = Att(1, 3, 7, 9, 4);
      e.no = 1;
      e.cc = 2;
      e.cn = 5;
      e.mw = 2.5;
      e.mh = 3;
      e.md = 0.5;
      e.x1 = 1;
      e.y1 = 1;
      e.x2 = 1;
      e.y2 = 0;
      e.fo = font;
      e.st = u"あ b";
    }
    m.Add<zar::EntKind::Point>() = TZarEntPnt{Att(1, 3, 7, 9, 0), 7, 8};
    m.Add<zar::EntKind::Mark>() = TZarEntMark{Att(1, 3, 7, 4, 8), 1, 2, 2, 45, 3};
    {
      auto& e = m.Add<zar::EntKind::Dim>();
      e.att = Att(2, 0, 5, 7, 16);
      e.lin.att = Att(9, 9, 6, 5, 1);
      e.lin.x2 = 3;
      e.lin.y2 = 4;
      e.txt.att = Att(9, 9, 8, 8, 2);
      e.txt.no = 2;
      e.txt.cc = 1;
      e.txt.cn = 3;
      e.txt.mw = 4;
      e.txt.mh = 3;
      e.txt.md = 0.5;
      e.txt.y1 = -1;
      e.txt.x2 = 1;
      e.txt.fo = font;
    }
    {
      auto& e = m.Add<zar::EntKind::Block>();
      e.att = Att(5, 5, 5, 5, 1);
      e.px = 1;
      e.nam = font;
    }
    m.Add<zar::EntKind::Solid2>() = TZarEntSld2{Att(2, 0, 8, 6, 0), 255, 0, 0, 1, 1};
    m.Add<zar::EntKind::Solid3>() = TZarEntSld3{Att(2, 0, 8, 9, 1), 255, 0, 0, 1, 0, 0, 1};
    m.Add<zar::EntKind::Solid4>() =
        TZarEntSld4{Att(2, 0, 8, 9, 0), 255, 0, 0, 1, 0, 1, 1, 0, 1};
    m.Add<zar::EntKind::SolidC>() =
        TZarEntSldC{Att(2, 0, 8, 9, 0), 255, 0, 0, 2, 1, 0, 0, 90, 5};
    m.Add<zar::EntKind::SolidE>() =
        TZarEntSldC{Att(2, 0, 8, 8, 0), 255, 0, 0, 2, 1, 0, 0, 90, 100};
    m.Add<zar::EntKind::SolidO>() =
        TZarEntSldD{Att(2, 0, 8, 9, 0), 255, 0, 0, 2, 1, 0, 0, 90, 1};
    m.Add<zar::EntKind::SolidG>() =
        TZarEntSldD{Att(2, 1, 8, 9, 0), 255, 0, 0, 2, 1, 0, 0, 90, 1};
    m.Index(0, 0);   // no kind
    m.Index(16, 0);  // beyond the kinds
  });
  EXPECT_EQ(out, Crlf({"hd",
                       // line
                       "lg1", "ly2", "lc3", "lt15", "lw1", "z1", "0 0 10 0",
                       // circle, arc
                       "lt3", "lw2", "ci 5 5 2", "z2", "ci 1 2 3 0 90 1 0",
                       // text: kind 0 with its own sizes, no line type or width
                       "ly3", "cn0 2.5 3 0.5 3", "cc2", "cn\"$<ＭＳ 明朝>", "z3",
                       "cv 1 1 1 0 \"あ b",
                       // point, mark
                       "pn3", "pt 7 8", "lw4", "z4", "pt 1 2 2 45 3",
                       // dimension: layer and bits of its own, type and width of its line
                       "lg2", "ly0", "lt6", "lw5", "cn0 4 3 0.5 3", "cc1", "z5", "msg",
                       "0 0 3 4", "cs 0 -1 1 0 \"5",
                       // block insertion: nothing; solids
                       "lw6", "sl 0 0 1 1", "z1", "sl 0 0 1 0 0 1", "sl 0 0 1 0 1 1 0 1",
                       "sc 0 0 2 1 0 0 90 5", "lw8", "se 0 0 2 1 0 0 90 100",
                       "so 0 0 2 1 0 0 90 1", "ly1", "sg 0 0 2 1 0 0 90 1",
                       // the host's current layer group and layer
                       "lg0", "ly0"},
                      true));
}

TEST_F(AppTest, ConsecutiveLinesOfOnePolylineNumberAreFramedOnce) {
  struct Entry {
    int32_t kind;  // 1 line, 2 circle, 8 block insertion
    int32_t crv;
    int32_t lay = 0;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::vector<std::string> tail;  // after the first entity's attribute lines
  };
  // Line k (1-based index position) runs from (k, 0) to (k, 1).
  const Case cases[] = {
      {"5 5 5", {{1, 5}, {1, 5}, {1, 5}}, {"pl", "1 0 1 1", "2 0 2 1", "3 0 3 1", "#"}},
      {"5 5 6", {{1, 5}, {1, 5}, {1, 6}}, {"pl", "1 0 1 1", "2 0 2 1", "#", "pl", "3 0 3 1", "#"}},
      {"5 circle 5",
       {{1, 5}, {2, 0}, {1, 5}},
       {"pl", "1 0 1 1", "#", "ci 0 0 1", "pl", "3 0 3 1", "#"}},
      {"5 block 5", {{1, 5}, {8, 0}, {1, 5}}, {"pl", "1 0 1 1", "#", "pl", "3 0 3 1", "#"}},
      {"0 5, last open", {{1, 0}, {1, 5}}, {"1 0 1 1", "pl", "2 0 2 1", "#"}},
      {"5 alone at the end", {{1, 5}}, {"pl", "1 0 1 1", "#"}},
      {"5 0 5", {{1, 5}, {1, 0}, {1, 5}}, {"pl", "1 0 1 1", "#", "2 0 2 1", "pl", "3 0 3 1", "#"}},
      {"negative numbers stand alone", {{1, -1}, {1, -1}}, {"1 0 1 1", "2 0 2 1"}},
      {"attribute change inside",
       {{1, 5}, {1, 5, 1}},
       {"pl", "1 0 1 1", "ly1", "2 0 2 1", "#", "ly0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Exchange());
    const std::string out = RunOk(0, [&](TJGdata& jg) {
      ModelFill m{jg};
      int32_t k = 0;
      for (const auto& e : c.entries) {
        ++k;
        if (e.kind == 1) m.Line(Att(0, e.lay, 1, 0, 0), e.crv, k, 0, k, 1);
        if (e.kind == 2) m.Circle(Att(0, e.lay, 1, 0, 0), 0, 0, 1);
        if (e.kind == 8) m.Add<zar::EntKind::Block>().px = k;
      }
    });
    EXPECT_EQ(out, Crlf(Concat({"hd", "lg0", "ly0", "lc1", "lt1"}, c.tail), false));
  }
}

// The index is exactly full here (1000 entries), so a look past its last entry would
// leave the array.
TEST_F(AppTest, PolylineRunningToTheLastOfAFullIndexBlockIsClosed) {
  std::vector<std::string> expected{"hd", "lg0", "ly0", "lc1", "lt1", "pl"};
  const std::string out = RunOk(0, [&](TJGdata& jg) {
    ModelFill m{jg};
    for (int32_t i = 0; i < 1000; ++i) {
      m.Line(Att(0, 0, 1, 0, 0), 1, 0, i, 1, i);
      expected.push_back("0 " + std::to_string(i) + " 1 " + std::to_string(i));
    }
    ASSERT_EQ(jg.EntNo.size(), 1000u);
  });
  expected.push_back("#");
  EXPECT_EQ(out, Crlf(expected, false));
}

TEST_F(AppTest, ProgressIsShownEveryHundredEntitiesThenTheFileMessage) {
  struct Case {
    int32_t entities;
    std::vector<std::u16string> shown;
  };
  const Case cases[] = {
      {250,
       {u"処理中(ESC:中断)：1／250", u"処理中(ESC:中断)：101／250", u"処理中(ESC:中断)：201／250",
        u"ファイル生成中です"}},
      {100, {u"処理中(ESC:中断)：1／100", u"ファイル生成中です"}},
      {101, {u"処理中(ESC:中断)：1／101", u"処理中(ESC:中断)：101／101", u"ファイル生成中です"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entities);
    hl::ClearRepaints();
    std::filesystem::remove(Exchange());  // the last run's answer
    EscapeScript esc{0, 1000000};
    platform::SetEscapeKeySource(&EscapeScript::Down, &esc);
    RunOk(1, [&](TJGdata& jg) {
      ModelFill m{jg};
      for (int32_t i = 0; i < c.entities; ++i) m.Line(Att(0, 0, 1, 0, 0), 0, 0, i, 1, i);
    });
    EXPECT_EQ(hl::RepaintsOf(form->Label2), c.shown);
    EXPECT_EQ(esc.calls, static_cast<int>(c.shown.size()) - 1);
  }
}

// The label is painted at most every 40 ms, the first step and the file message always;
// its text and the Escape check still follow every hundredth entity.
TEST_F(AppTest, ProgressRepaintsArePacedByTimeWhileTheTextFollowsEveryStep) {
  const int readingsMs[] = {0, 39, 40, 79, 80};  // the clock at the five steps
  size_t step = 0;
  std::vector<std::u16string> captions;  // the label's text whenever the clock is read
  clock = [&] {
    captions.push_back(form->Label2.Caption());
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(readingsMs[step++]));
  };
  EscapeScript esc{0, 1000000};
  platform::SetEscapeKeySource(&EscapeScript::Down, &esc);
  RunOk(1, [](TJGdata& jg) {
    ModelFill m{jg};
    for (int32_t i = 0; i < 450; ++i) m.Line(Att(0, 0, 1, 0, 0), 0, 0, i, 1, i);
  });
  EXPECT_EQ(captions, (std::vector<std::u16string>{
                          u"処理中(ESC:中断)：1／450", u"処理中(ESC:中断)：101／450",
                          u"処理中(ESC:中断)：201／450", u"処理中(ESC:中断)：301／450",
                          u"処理中(ESC:中断)：401／450"}));
  EXPECT_EQ(hl::RepaintsOf(form->Label2),
            (std::vector<std::u16string>{u"処理中(ESC:中断)：1／450", u"処理中(ESC:中断)：201／450",
                                         u"処理中(ESC:中断)：401／450", u"ファイル生成中です"}));
  EXPECT_EQ(esc.calls, 5);
}

TEST_F(AppTest, EmptyModelNeitherShowsProgressNorLooksAtEscape) {
  EscapeScript esc{0, 1};
  platform::SetEscapeKeySource(&EscapeScript::Down, &esc);
  EXPECT_EQ(RunOk(1), Crlf({"hd", "lg0", "ly0"}, false));
  EXPECT_EQ(esc.calls, 0);
}

TEST_F(AppTest, EscapeHeldAtOkDropsEverythingBeforeTheFirstEntity) {
  tztest::WriteBytes(Exchange(), kBom + "lg0\r\nly0\r\n0 0 1 0\r\n0 0 2 0\r\n0 0 3 0\r\n");
  EscapeScript esc{0, 1};
  platform::SetEscapeKeySource(&EscapeScript::Down, &esc);
  EXPECT_EQ(RunOk(4), Crlf({"lg0", "ly0"}, true));
  EXPECT_EQ(esc.calls, 1);
  EXPECT_EQ(hl::RepaintsOf(form->Label2),
            (std::vector<std::u16string>{u"処理中(ESC:中断)：1／3", u"ファイル生成中です"}));
}

TEST_F(AppTest, EscapeAtEntityHundredDropsWhatWasSentAndKeepsTheWriterState) {
  EscapeScript esc{0, 2};
  platform::SetEscapeKeySource(&EscapeScript::Down, &esc);
  // Entities on the host's current layer: after the drop, the closing commands have
  // nothing to change, so the stream is empty.
  const std::string out = RunOk(4, [](TJGdata& jg) {
    jg.CurLGrp = 1;
    jg.CurLay = 1;
    ModelFill m{jg};
    for (int32_t i = 0; i < 150; ++i) m.Line(Att(1, 1, 1, 0, 0), 0, 0, i, 1, i);
  });
  EXPECT_EQ(out, Crlf({"hq"}, false));
  EXPECT_EQ(esc.calls, 2);
  EXPECT_EQ(hl::RepaintsOf(form->Label2),
            (std::vector<std::u16string>{u"処理中(ESC:中断)：1／150", u"処理中(ESC:中断)：101／150",
                                         u"ファイル生成中です"}));
}

TEST_F(AppTest, BzFromTheHostIsRepeatedRightAfterHdAndDroppedByEscape) {
  const std::string host = kBom + "bz\r\nlg0\r\nly0\r\nlc2\r\n0 0 1 0\r\n";
  tztest::WriteBytes(Exchange(), host);
  EXPECT_EQ(RunOk(2), Crlf({"hd", "bz", "lg0", "ly0", "lc2", "lt1", "0 0 1 0"}, true));

  tztest::WriteBytes(Exchange(), host);
  EscapeScript esc{0, 1};
  platform::SetEscapeKeySource(&EscapeScript::Down, &esc);
  EXPECT_EQ(RunOk(2), Crlf({"lg0", "ly0"}, true));
}

// ---- colour samples of the list ----

// An "hrgb" record giving host colour number k the colour k * 40000 + 7, all distinct.
std::string HrgbAll() {
  std::string line = "hrgb";
  for (int32_t k = 1; k <= 356; ++k) line += " " + std::to_string(k * 40000 + 7);
  return line + "\r\n";
}

TEST_F(AppTest, EveryEntryShowsTheHostScreenColourOrTheFixedColourOrNoFill) {
  const auto rgb = [](int32_t r, int32_t g, int32_t b) { return r + g * 256 + b * 65536; };
  const auto hrgb = [](int32_t k) { return k * 40000 + 7; };
  const platform::TSampleColour none;
  struct Case {
    const char* name;
    std::optional<std::string> exchange;  // none: no exchange file
    int32_t index;
    platform::TSampleColour expected;
  };
  const std::string zeros = "hrgb 0 0 0 0 0 0 0 0 0 0\r\n";
  const Case cases[] = {
      // Without "hrgb": the builder's table for 1..9 and SXF-1..16, nothing else.
      {"no file: current colour 1", std::nullopt, 0, rgb(0, 192, 192)},
      {"current colour 2 is black", "lc2\r\n", 0, rgb(0, 0, 0)},
      {"線色1", "lc2\r\n", 1, rgb(0, 192, 192)},
      {"線色9", "lc2\r\n", 9, rgb(255, 128, 255)},
      {"SXF-2", "lc2\r\n", 11, rgb(255, 0, 0)},
      {"SXF-16", "lc2\r\n", 25, rgb(128, 128, 128)},
      {"SXF-17 has no fixed colour", "lc2\r\n", 26, none},
      {"SXF-256", "lc2\r\n", 265, none},
      {"current colour 10 is no table colour", "lc10\r\n", 0, none},
      {"current colour 0", "lc0\r\n", 0, none},
      {"an all-zero hrgb counts as none", zeros + "lc3\r\n", 0, rgb(0, 192, 0)},
      // With "hrgb": the host's colour for every number 1..356.
      {"hrgb: current colour 5", HrgbAll() + "lc5\r\n", 0, hrgb(5)},
      {"hrgb: 線色9", HrgbAll(), 9, hrgb(9)},
      {"hrgb: SXF-1", HrgbAll(), 10, hrgb(101)},
      {"hrgb: SXF-17", HrgbAll(), 26, hrgb(117)},
      {"hrgb: SXF-256", HrgbAll(), 265, hrgb(356)},
      {"hrgb: current colour 10", HrgbAll() + "lc10\r\n", 0, hrgb(10)},
      {"hrgb: current colour past 356", HrgbAll() + "lc357\r\n", 0, none},
      {"hrgb: current colour -1", HrgbAll() + "lc-1\r\n", 0, none},
      // A short record leaves the rest 0: black, not the table's red.
      {"short hrgb: SXF-2 black", "hrgb 1 2 3 4 5 6 7 8\r\n", 11, rgb(0, 0, 0)},
      {"short hrgb: 線色8", "hrgb 1 2 3 4 5 6 7 8\r\n", 8, 8},
      {"hrgb value that packs no colour", "hrgb 16777216 -1 3 4 5 6 7 8\r\n", 1, none},
      {"hrgb value -1", "hrgb 16777216 -1 3 4 5 6 7 8\r\n", 2, none},
      {"hrgb white", "hrgb 16777215 -1 3 4 5 6 7 8\r\n", 1, 16777215},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Exchange());
    if (c.exchange) tztest::WriteBytes(Exchange(), *c.exchange);
    TForm1& f = Show();
    ASSERT_EQ(f.ComboBox1.Items.Count(), 266);
    EXPECT_EQ(f.ComboBox1.Items.Sample(c.index), c.expected);
  }
}

// Working the samples out must not touch the writer state that the pass starts from.
TEST_F(AppTest, SamplesLeaveThePassOutputUnchanged) {
  tztest::WriteBytes(Exchange(), kBom + HrgbAll() +
                                     "lg0\r\nly0\r\nlc2\r\nlt1\r\npl\r\n"
                                     "0 0 10 0\r\n10 0 10 10\r\n#\r\n");
  EXPECT_EQ(RunOk(12), Crlf({"hd", "lg0", "ly0", "lc103", "lt1", "pl", "0 0 10 0", "10 0 10 10",
                             "#"},
                            true));
}

// ---- layout at every DPI ----

TEST_F(AppTest, LayoutScalesFromThe96DpiTableByEdges) {
  using B = platform::TBounds;
  struct Case {
    int32_t dpi;
    B form, panel1, label1, combo, label2, panel2, button1, button2;
    int32_t fontHeight, itemHeight;
  };
  const Case cases[] = {
      {96, {0, 0, 252, 101}, {0, 0, 252, 60}, {8, 12, 87, 16}, {109, 9, 121, 24},
       {1, 43, 250, 16}, {0, 60, 252, 41}, {4, 4, 85, 35}, {100, 4, 130, 35}, 13, 16},
      {120, {0, 0, 315, 126}, {0, 0, 315, 75}, {10, 15, 109, 20}, {136, 11, 152, 30},
       {1, 54, 313, 20}, {0, 75, 315, 51}, {5, 5, 106, 44}, {125, 5, 163, 44}, 16, 20},
      {144, {0, 0, 378, 152}, {0, 0, 378, 90}, {12, 18, 131, 24}, {164, 14, 181, 36},
       {2, 65, 375, 24}, {0, 90, 378, 62}, {6, 6, 128, 53}, {150, 6, 195, 53}, 20, 24},
      {192, {0, 0, 504, 202}, {0, 0, 504, 120}, {16, 24, 174, 32}, {218, 18, 242, 48},
       {2, 86, 500, 32}, {0, 120, 504, 82}, {8, 8, 170, 70}, {200, 8, 260, 70}, 26, 32},
  };
  const auto same = [](const B& a, const B& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
  };
  const auto str = [](const B& b) {
    return testing::Message() << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    hl::SetDpi(c.dpi);
    TForm1& f = Show();
    EXPECT_EQ(f.Dpi(), c.dpi);
    const std::pair<const platform::TWinControl*, B> rows[] = {
        {&f, c.form},           {&f.Panel1, c.panel1}, {&f.Label1, c.label1},
        {&f.ComboBox1, c.combo}, {&f.Label2, c.label2}, {&f.Panel2, c.panel2},
        {&f.Button1, c.button1}, {&f.Button2, c.button2},
    };
    for (const auto& [control, expected] : rows)
      EXPECT_TRUE(same(control->PixelBounds(), expected))
          << "got " << str(control->PixelBounds()) << ", expected " << str(expected);
    EXPECT_EQ(f.Width(), c.form.Width + 2 * hl::kFrameSide);

    // The entry's text fits its height, and the sample fits before the text.
    const auto e = platform::ListEntryLayout(c.dpi);
    EXPECT_EQ(e.FontHeight, c.fontHeight);
    EXPECT_EQ(e.ItemHeight, c.itemHeight);
    EXPECT_LT(e.SampleSize, e.ItemHeight);
    EXPECT_GE(e.SampleSize + 2, e.FontHeight);
    EXPECT_LT(e.SampleLeft + e.SampleSize, e.TextLeft);
    EXPECT_LE(2 * e.FrameWidth, e.SampleSize / 4);
  }
}

// A status of more lines makes the label, its panel and the dialog taller by 20 px a line, and
// moves the buttons down.
TEST_F(AppTest, StatusOfSeveralLinesGrowsTheDialogBelowTheList) {
  using B = platform::TBounds;
  const std::string block = "BL 1 2 \"部品A\r\n";
  struct Case {
    const char* name;
    std::string exchange;
    int32_t dpi;
    B form, panel1, label2, panel2;
  };
  const Case cases[] = {
      {"one line", "0 0 1 0\r\n", 96, {0, 0, 252, 101}, {0, 0, 252, 60}, {1, 43, 250, 16},
       {0, 60, 252, 41}},
      {"two lines", "0 0 1 0\r\n" + block, 96, {0, 0, 252, 121}, {0, 0, 252, 80},
       {1, 43, 250, 36}, {0, 80, 252, 41}},
      {"three lines", "0 0 1 0\r\n5 5 5 5\r\n" + block, 96, {0, 0, 252, 141}, {0, 0, 252, 100},
       {1, 43, 250, 56}, {0, 100, 252, 41}},
      {"three lines at 144 DPI", "0 0 1 0\r\n5 5 5 5\r\n" + block, 144, {0, 0, 378, 212},
       {0, 0, 378, 150}, {2, 65, 375, 84}, {0, 150, 378, 62}},
  };
  const auto str = [](const B& b) {
    return testing::Message() << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hl::SetDpi(c.dpi);
    tztest::WriteBytes(Exchange(), c.exchange);
    TForm1& f = Show();
    const std::pair<const platform::TWinControl*, B> rows[] = {
        {&f, c.form}, {&f.Panel1, c.panel1}, {&f.Label2, c.label2}, {&f.Panel2, c.panel2}};
    for (const auto& [control, expected] : rows) {
      const B got = control->PixelBounds();
      EXPECT_TRUE(got.Left == expected.Left && got.Top == expected.Top &&
                  got.Width == expected.Width && got.Height == expected.Height)
          << "got " << str(got) << ", expected " << str(expected);
    }
    f.Button2.Click();
  }
}

// ---- a remembered position off every monitor ----

TEST_F(AppTest, PositionOffEveryMonitorMovesOntoTheNearestWorkArea) {
  // Headless window: 258 x 130.
  const std::vector<platform::TMonitor> twoMonitors{
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
      {{1920, -200, 3200, 824}, {1920, -200, 3200, 784}},
  };
  struct Case {
    int32_t left, top;
    int32_t expectLeft, expectTop;
  };
  const Case cases[] = {
      {50, 50, 50, 50},           // on the first monitor
      {1800, 100, 1800, 100},     // across both
      {-200, 500, -200, 500},     // partly on the first
      {2000, 800, 2000, 800},     // on the second, below its work area
      {-258, 500, 0, 500},        // right edge touches the first monitor only
      {5000, 300, 2942, 300},     // beyond the second
      {5000, 5000, 2942, 654},    // nearer to the second than to the first
      {100, -3000, 100, 0},       // above the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
    hl::SetMonitors(twoMonitors);
    tztest::WriteBytes(Dat(), std::to_string(c.left) + "\r\n" + std::to_string(c.top) + "\r\n0\r\n");
    TForm1& f = Show();
    EXPECT_EQ(f.Left(), c.expectLeft);
    EXPECT_EQ(f.Top(), c.expectTop);
    f.Button2.Click();
    EXPECT_EQ(tztest::ReadBytes(Dat()), kBom + std::to_string(c.expectLeft) + "\r\n" +
                                            std::to_string(c.expectTop) + "\r\n0\r\n");
  }
}

TEST(PlaceInside, KeepsSizeAndPrefersTheTopLeftCornerWhenTooLarge) {
  struct Case {
    platform::TScreenRect window, area, expected;
  };
  const Case cases[] = {
      {{10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}},
      {{95, -5, 105, 5}, {0, 0, 100, 100}, {90, 0, 100, 10}},
      {{-50, 200, -40, 210}, {0, 0, 100, 100}, {0, 90, 10, 100}},
      {{500, 500, 700, 700}, {0, 0, 100, 100}, {0, 0, 200, 200}},
  };
  for (const auto& c : cases) {
    const auto r = platform::PlaceInside(c.window, c.area);
    EXPECT_EQ(r.Left, c.expected.Left);
    EXPECT_EQ(r.Top, c.expected.Top);
    EXPECT_EQ(r.Right, c.expected.Right);
    EXPECT_EQ(r.Bottom, c.expected.Bottom);
  }
}

// ---- the drop-down list ----

TEST(ComboBoxIndex, AnIndexOutsideTheItemsSelectsNone) {
  platform::TForm f(100, 100, u"t");
  platform::TComboBox cb(f, {0, 0, 10, 10});
  for (const char16_t* s : {u"a", u"b", u"c"}) cb.Items.Add(s);
  for (const auto& [set, expected] : std::vector<std::pair<int32_t, int32_t>>{
           {2, 2}, {0, 0}, {3, -1}, {-1, -1}, {-7, -1}, {1, 1}}) {
    cb.SetItemIndex(set);
    EXPECT_EQ(cb.ItemIndex(), expected) << "set " << set;
  }
  cb.Items.Clear();
  EXPECT_EQ(cb.ItemIndex(), -1);
  EXPECT_EQ(cb.Items.Count(), 0);
}

}  // namespace
