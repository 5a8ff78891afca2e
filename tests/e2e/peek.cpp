// What the windows titled "tz37..." show, for the end-to-end tests: run in the same Wine
// prefix while the program is up. Wine's child controls are no X windows, so this is the
// way to read them. One UTF-8 line per window and per control, fields split by tabs:
//
//   window  <class>  <title>
//   control <class>  <text>  <width of the text in the dialog font>  <client width>
//           <height of the text in the dialog font>  <client height>
//
// A control line belongs to the window line above it. In the texts a backslash is written
// as "\\", a line feed as "\n", a carriage return as "\r" and a tab as "\t", so that every
// text reads back exactly (a Windows path is full of backslashes). The dialog font is
// Tahoma of 13 pixels at 96 DPI, scaled to the window's DPI; it is made here again, since a
// font handle of the program means nothing in this one.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::wstring Text(HWND h) {
  std::wstring s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
  return s;
}

std::wstring ClassOf(HWND h) {
  wchar_t buf[256] = {};
  GetClassNameW(h, buf, 256);
  return buf;
}

std::string Field(const std::wstring& w) {
  std::string out;
  for (char c : Utf8(w)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

// The widest line of the text, and the height of all its lines, in the dialog font at the
// control's DPI.
SIZE TextSize(HWND h, const std::wstring& text) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const int dpi = getDpi ? static_cast<int>(getDpi(h)) : 96;
  HFONT font =
      CreateFontW(-MulDiv(13, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                  DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  HDC dc = GetDC(h);
  if (!dc || !font) return {-1, -1};
  const HGDIOBJ old = SelectObject(dc, font);
  int widest = 0;
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int lines = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data() + start, static_cast<int>(end - start), &size);
    if (size.cx > widest) widest = size.cx;
    ++lines;
    start = end + 1;
  }
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  DeleteObject(font);
  return {widest, lines * tm.tmHeight};
}

BOOL CALLBACK OnControl(HWND h, LPARAM) {
  const std::wstring text = Text(h);
  RECT r{};
  GetClientRect(h, &r);
  const SIZE size = TextSize(h, text);
  std::printf("control\t%s\t%s\t%ld\t%ld\t%ld\t%ld\n", Field(ClassOf(h)).c_str(),
              Field(text).c_str(), size.cx, r.right - r.left, size.cy, r.bottom - r.top);
  return TRUE;
}

BOOL CALLBACK OnWindow(HWND h, LPARAM) {
  const std::wstring title = Text(h);
  if (!IsWindowVisible(h) || title.rfind(L"tz37", 0) != 0) return TRUE;
  std::printf("window\t%s\t%s\n", Field(ClassOf(h)).c_str(), Field(title).c_str());
  EnumChildWindows(h, OnControl, 0);
  return TRUE;
}

}  // namespace

int main() {
  EnumWindows(OnWindow, 0);
  std::fflush(stdout);
  return 0;
}
