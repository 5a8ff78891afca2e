// The Win32 backend lays the dialog out at its window's DPI: every child window stands
// where the 96-DPI layout scaled to that DPI says, at creation and after WM_DPICHANGED.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "app/Unit1.h"
#include "platform/Forms.h"

namespace {

HWND FormWindowOf(const std::u16string& caption) {
  struct Search {
    const wchar_t* caption;
    HWND found;
  } search{reinterpret_cast<const wchar_t*>(caption.c_str()), nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t text[64] = {};
        GetWindowTextW(h, text, 64);
        if (wcscmp(text, s->caption) != 0) return TRUE;
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Every descendant window by its control id, with its rectangle in its parent's client area.
std::map<int, RECT> ChildRects(HWND form) {
  std::map<int, RECT> out;
  EnumChildWindows(
      form,
      [](HWND h, LPARAM lp) -> BOOL {
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
        (*reinterpret_cast<std::map<int, RECT>*>(lp))[GetDlgCtrlID(h)] = r;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

int FontHeight(HWND control) {
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf.lfHeight;
}

// The form's controls in creation order, which gives their ids from 100 on.
void ExpectLaidOutAt(TForm1& f, HWND form, int dpi) {
  SCOPED_TRACE(dpi);
  ASSERT_EQ(f.Dpi(), dpi);
  RECT client;
  GetClientRect(form, &client);
  EXPECT_EQ(client.right, platform::ScaleToDpi(252, dpi));
  EXPECT_EQ(client.bottom, platform::ScaleToDpi(101, dpi));

  const platform::TWinControl* controls[] = {&f.Panel1, &f.Label1,  &f.ComboBox1, &f.Label2,
                                             &f.Panel2, &f.Button1, &f.Button2};
  const auto rects = ChildRects(form);
  int id = 100;
  for (const platform::TWinControl* c : controls) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(rects.count(id));
    const RECT& r = rects.at(id++);
    const platform::TBounds b = platform::ScaleToDpi(c->Bounds(), dpi);
    EXPECT_EQ(r.left, b.Left);
    EXPECT_EQ(r.top, b.Top);
    EXPECT_EQ(r.right - r.left, b.Width);
    EXPECT_EQ(r.bottom - r.top, b.Height);  // the list closed
  }
  const auto e = platform::ListEntryLayout(dpi);
  HWND label = GetDlgItem(GetDlgItem(form, 100), 101);
  HWND combo = GetDlgItem(GetDlgItem(form, 100), 102);
  EXPECT_EQ(FontHeight(label), -e.FontHeight);
  EXPECT_EQ(FontHeight(combo), -e.FontHeight);
  EXPECT_GE(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), e.ItemHeight);
}

TEST(FormsWin32, LaysTheDialogOutAtItsDpiAndAgainWhenTheDpiChanges) {
  TForm1 f;
  HWND form = FormWindowOf(f.Caption());
  ASSERT_TRUE(form);
  // The display scale of the Wine prefix, when the test is run in one of another DPI.
  const char* scale = std::getenv("TZ37_DPI");
  const int dpi = scale ? std::atoi(scale) : f.Dpi();
  EXPECT_EQ(f.Dpi(), dpi);
  ExpectLaidOutAt(f, form, dpi);

  for (int next : {144, 120, 96}) {
    // The system suggests a window for the new DPI where the old one stood.
    RECT suggested{0, 0, platform::ScaleToDpi(252, next), platform::ScaleToDpi(101, next)};
    AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongPtrW(form, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(form, GWL_EXSTYLE)));
    OffsetRect(&suggested, 200 - suggested.left, 150 - suggested.top);
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
    ExpectLaidOutAt(f, form, next);
    RECT w;
    GetWindowRect(form, &w);
    EXPECT_EQ(w.left, 200);
    EXPECT_EQ(w.top, 150);
  }
}

// Samples reach the list without changing its entries or selection.
TEST(FormsWin32, SamplesKeepTheEntriesAndTheSelection) {
  TForm1 f;
  for (const char16_t* s : {u"a", u"b", u"c"}) f.ComboBox1.Items.Add(s);
  f.ComboBox1.SetItemIndex(1);
  f.ComboBox1.Items.SetSample(0, 0x0000FF);
  f.ComboBox1.Items.SetSample(1, 0);
  f.ComboBox1.Items.SetSample(7, 1);
  EXPECT_EQ(f.ComboBox1.Items.Sample(0), 0x0000FF);
  EXPECT_EQ(f.ComboBox1.Items.Sample(1), 0);
  EXPECT_EQ(f.ComboBox1.Items.Sample(2), std::nullopt);
  EXPECT_EQ(f.ComboBox1.ItemIndex(), 1);
  HWND combo = GetDlgItem(GetDlgItem(FormWindowOf(f.Caption()), 100), 102);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  wchar_t text[8] = {};
  SendMessageW(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"c");
}

// Setting the text of a static control paints it at once; a caption set at every step of
// a long pass therefore waits in the label until its next repaint.
TEST(FormsWin32, ALabelsCaptionReachesItsWindowAtTheNextRepaint) {
  TForm1 f;
  HWND label = GetDlgItem(GetDlgItem(FormWindowOf(f.Caption()), 100), 103);
  ASSERT_TRUE(label);
  auto windowText = [label] {
    wchar_t text[64] = {};
    GetWindowTextW(label, text, 64);
    return std::wstring(text);
  };
  const std::wstring before = windowText();
  f.Label2.SetCaption(u"処理中(ESC:中断)：1／250");
  f.Label2.SetCaption(u"処理中(ESC:中断)：101／250");
  EXPECT_EQ(f.Label2.Caption(), u"処理中(ESC:中断)：101／250");
  EXPECT_EQ(windowText(), before);
  f.Label2.Repaint();
  EXPECT_EQ(windowText(), L"処理中(ESC:中断)：101／250");
}

}  // namespace
