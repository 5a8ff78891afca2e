// The form layer on the Win32 API, wide-character functions only. The form and its
// panels are windows of our own classes; labels, the list and the buttons are the
// system's controls; the list draws its entries itself, each with a colour sample.
// Keyboard navigation (Tab, Enter, Esc, mnemonics) is the dialog manager's, through
// IsDialogMessageW in the message loop. The layout is given at 96 DPI and laid out at the
// form's DPI, again when WM_DPICHANGED reports a new one.
#include <windows.h>
#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <iterator>

#include "platform/Files.h"
#include "platform/Forms.h"

namespace platform {

namespace win32 {

constexpr COLORREF kMoneyGreen = RGB(192, 220, 192);
constexpr wchar_t kFormClass[] = L"tz37.Form";
constexpr wchar_t kPanelClass[] = L"tz37.Panel";
constexpr int kFirstControlId = 100;  // above IDOK and IDCANCEL
constexpr int kIconId = 1;            // the icon in tz37.rc
constexpr int kDropDownCount = 8;     // list entries visible when the list is open

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

HBRUSH MoneyGreenBrush() {
  static const HBRUSH brush = CreateSolidBrush(kMoneyGreen);
  return brush;
}

// Tahoma, its character height (a negative height) scaled to the DPI.
HFONT CreateDialogFont(int dpi) {
  return CreateFontW(-ListEntryLayout(dpi).FontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

// The per-monitor DPI functions came with Windows 10 (1607); before that the system DPI
// is all there is.
template <class Fn>
Fn User32Function(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int WindowDpi(HWND h) {
  static const auto getDpiForWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  if (getDpiForWindow && h) {
    if (const UINT dpi = getDpiForWindow(h)) return static_cast<int>(dpi);
  }
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : kDesignDpi;
}

// The window rectangle around a client rectangle, with the frame at the DPI.
void AdjustWindowRectForDpi(RECT& r, DWORD style, DWORD exStyle, int dpi) {
  static const auto adjustForDpi =
      User32Function<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (adjustForDpi && adjustForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
}

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Where a top-level window stands. A minimised window is parked at -32000; its place is
// the one it is restored to, which the placement gives in workspace coordinates (shifted
// by a taskbar at the monitor's top or left edge).
RECT PlacedRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  if (!IsIconic(h)) return r;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(h, &wp)) return r;
  r = wp.rcNormalPosition;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi))
    OffsetRect(&r, mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top);
  return r;
}

// Base of our window classes: the static trampoline keeps `this` in GWLP_USERDATA from
// WM_NCCREATE on and forwards every message to the member WndProc.
class Window {
 public:
  virtual ~Window() {
    if (hwnd_) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }
  HWND hwnd() const { return hwnd_; }

  static LRESULT CALLBACK Trampoline(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* self = nullptr;
    if (msg == WM_NCCREATE) {
      self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      self->hwnd_ = h;
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
      self = reinterpret_cast<Window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(h, msg, wp, lp);
    const LRESULT result = self->WndProc(msg, wp, lp);
    if (msg == WM_NCDESTROY) {
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
    }
    return result;
  }

 protected:
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) = 0;
  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd_, msg, wp, lp); }

  HWND hwnd_ = nullptr;
};

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Window::Trampoline;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = MoneyGreenBrush();

  wc.lpszClassName = kFormClass;
  wc.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(kIconId));
  wc.hIconSm = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  RegisterClassExW(&wc);

  wc.lpszClassName = kPanelClass;
  wc.hIcon = nullptr;
  wc.hIconSm = nullptr;
  RegisterClassExW(&wc);
}

}  // namespace win32

struct TWinControl::Native {
  HWND hwnd = nullptr;                    // system controls
  std::unique_ptr<win32::Window> window;  // the form and panels: our own classes
  RECT lastRect{};                        // a form's place once its window is gone
  int dpi = kDesignDpi;                   // a form's DPI
  HFONT font = nullptr;                   // a form's font at that DPI, used by its controls
  bool captionPending = false;            // a label's caption not yet in its window

  HWND Handle() const {
    if (window) return window->hwnd();
    return hwnd && IsWindow(hwnd) ? hwnd : nullptr;
  }
};

struct FormsBackend {
  static HWND Handle(const TWinControl& c) { return c.native_->Handle(); }
  static HWND ParentHandle(const TWinControl& c) { return c.parent_->native_->Handle(); }
  static int Id(const TWinControl& c) {
    const auto& v = c.form_->controls_;
    return win32::kFirstControlId + static_cast<int>(std::find(v.begin(), v.end(), &c) - v.begin());
  }
  static TWinControl* ById(TForm& f, int id) {
    const int i = id - win32::kFirstControlId;
    if (i < 0 || i >= static_cast<int>(f.controls_.size())) return nullptr;
    return f.controls_[static_cast<size_t>(i)];
  }
  static TWinControl* ByHandle(TForm& f, HWND h) {
    for (TWinControl* c : f.controls_)
      if (h && Handle(*c) == h) return c;
    return nullptr;
  }
  static TButton* ButtonWith(TForm& f, bool TButton::*role) {
    for (TWinControl* c : f.controls_)
      if (auto* b = dynamic_cast<TButton*>(c); b && b->*role) return b;
    return nullptr;
  }
  static bool IsMainForm(const TForm& f) { return Application.mainForm_ == &f; }
  static bool OnTaskBar() { return Application.mainFormOnTaskBar_; }
  static TButton* DefaultButton(TForm& f) { return ButtonWith(f, &TButton::default_); }
  static TButton* CancelButton(TForm& f) { return ButtonWith(f, &TButton::cancel_); }
  static RECT& LastRect(TForm& f) { return f.native_->lastRect; }
  static HFONT Font(const TWinControl& c) { return c.form_->native_->font; }
  // Puts the captions that labels are waiting to show into their windows.
  static void ShowPendingCaptions(TForm& f) {
    for (TWinControl* c : f.controls_) {
      auto* l = dynamic_cast<TLabel*>(c);
      if (!l || !l->native_->captionPending) continue;
      l->native_->captionPending = false;
      if (HWND h = Handle(*l)) SetWindowTextW(h, Wide(l->caption_));
    }
  }
  static void Register(TWinControl& c) {
    if (c.parent_) c.form_->controls_.push_back(&c);
  }
  static void Unregister(TWinControl& c) {
    if (!c.parent_) return;
    auto& v = c.form_->controls_;
    v.erase(std::remove(v.begin(), v.end(), &c), v.end());
  }
  // A system control of the given class inside the parent, in the dialog font, at its
  // bounds at the form's DPI; a drop-down list gives its window height, open list included.
  static HWND CreateChild(TWinControl& c, const wchar_t* cls, const std::u16string& text,
                          DWORD style, int windowHeight = 0) {
    const TBounds b = c.PixelBounds();
    HWND h = CreateWindowExW(0, cls, Wide(text), WS_CHILD | WS_VISIBLE | style, b.Left, b.Top,
                             b.Width, windowHeight > 0 ? windowHeight : b.Height, ParentHandle(c),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id(c))),
                             win32::Instance(), nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(Font(c)), FALSE);
    return h;
  }

  // An entry of the open list: the layout's height, or the font's line where that is
  // taller (Wine draws Tahoma with a substitute whose line is taller), so no text is cut.
  static int EntryHeight(const TComboBox& c) {
    int height = ListEntryLayout(c.form_->Dpi()).ItemHeight;
    if (HDC dc = GetDC(nullptr)) {
      const HGDIOBJ old = SelectObject(dc, Font(c));
      TEXTMETRICW tm{};
      if (GetTextMetricsW(dc, &tm)) height = std::max(height, static_cast<int>(tm.tmHeight));
      SelectObject(dc, old);
      ReleaseDC(nullptr, dc);
    }
    return height;
  }

  // The window height of a drop-down list: the closed box and the open list below it.
  static int ComboWindowHeight(const TComboBox& c) {
    return c.PixelBounds().Height + win32::kDropDownCount * EntryHeight(c) + 2;
  }

  // Entries as high as EntryHeight, and the closed box as high as its bounds, whatever
  // the font gives. The box is corrected by measuring, since Wine's field height reads
  // back other than it was set.
  static void FitComboHeights(const TComboBox& c) {
    HWND h = Handle(c);
    if (!h) return;
    SendMessageW(h, CB_SETITEMHEIGHT, 0, EntryHeight(c));
    const int want = c.PixelBounds().Height;
    auto field = static_cast<int>(SendMessageW(h, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int tries = 0; tries < 3 && field > 0; ++tries) {
      RECT r;
      GetWindowRect(h, &r);
      const int closed = r.bottom - r.top;
      if (closed == want) break;
      field += want - closed;
      SendMessageW(h, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
  }

  // Takes a new DPI: a new font, every control moved to its bounds at that DPI. The form's
  // own size is the caller's.
  static void ApplyDpi(TForm& f, int dpi) {
    f.native_->dpi = dpi;
    const HFONT old = f.native_->font;
    f.native_->font = win32::CreateDialogFont(dpi);
    for (TWinControl* c : f.controls_) {
      HWND h = Handle(*c);
      if (!h) continue;
      const auto* combo = dynamic_cast<const TComboBox*>(c);
      if (!c->native_->window)
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(f.native_->font), FALSE);
      const TBounds b = c->PixelBounds();
      MoveWindow(h, b.Left, b.Top, b.Width, combo ? ComboWindowHeight(*combo) : b.Height, TRUE);
      if (combo) FitComboHeights(*combo);
    }
    if (old) DeleteObject(old);
    if (HWND h = Handle(f)) InvalidateRect(h, nullptr, TRUE);
  }

  // One entry of a list, as the system draws a plain list's entries (background and text
  // by state, focus rectangle), with the entry's colour sample before the text. The
  // sample keeps its colour on the highlight; its frame is in the text colour.
  static void DrawEntry(const TComboBox& c, const DRAWITEMSTRUCT& d) {
    HDC dc = d.hDC;
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const auto i = static_cast<int32_t>(d.itemID);
    if (d.itemID != static_cast<UINT>(-1) && i < c.Items.Count()) {
      const TListEntryLayout e = ListEntryLayout(c.form_->Dpi());
      const COLORREF text = GetSysColor((d.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                        : selected                   ? COLOR_HIGHLIGHTTEXT
                                                                     : COLOR_WINDOWTEXT);
      const int top = d.rcItem.top + (d.rcItem.bottom - d.rcItem.top - e.SampleSize) / 2;
      RECT sample{d.rcItem.left + e.SampleLeft, top, d.rcItem.left + e.SampleLeft + e.SampleSize,
                  top + e.SampleSize};
      if (const TSampleColour fill = c.Items.Sample(i)) {
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(*fill));
        FillRect(dc, &sample, b);
        DeleteObject(b);
      }
      HBRUSH frame = CreateSolidBrush(text);
      for (int k = 0; k < e.FrameWidth; ++k) {
        FrameRect(dc, &sample, frame);
        InflateRect(&sample, -1, -1);
      }
      DeleteObject(frame);

      RECT t = d.rcItem;
      t.left += e.TextLeft;
      const HGDIOBJ oldFont = SelectObject(dc, Font(c));
      const COLORREF oldText = SetTextColor(dc, text);
      const int oldMode = SetBkMode(dc, TRANSPARENT);
      DrawTextW(dc, Wide(c.Items[i]), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      SetBkMode(dc, oldMode);
      SetTextColor(dc, oldText);
      SelectObject(dc, oldFont);
    }
    if ((d.itemState & ODS_FOCUS) && !(d.itemState & ODS_NOFOCUSRECT)) DrawFocusRect(dc, &d.rcItem);
  }
  static const wchar_t* Wide(const std::u16string& s) { return win32::Wide(s); }
};

namespace win32 {

// The dialog window. Enter, Esc and the mnemonics reach it as WM_COMMAND from the
// dialog manager; the close box, the system menu and Alt+F4 as WM_CLOSE.
class FormWindow : public Window {
 public:
  explicit FormWindow(TForm& form) : form_(form) {}

  // The DPI is known once the window exists: it is created, then sized for its DPI.
  void Create(const std::u16string& caption) {
    const DWORD exStyle = ExStyle();
    CreateWindowExW(exStyle, kFormClass, Wide(caption), kStyle, 0, 0, 0, 0, nullptr, nullptr,
                    Instance(), this);
    if (!hwnd_) return;
    const int dpi = WindowDpi(hwnd_);
    FormsBackend::ApplyDpi(form_, dpi);
    const TBounds client = form_.PixelBounds();
    RECT r{0, 0, client.Width, client.Height};
    AdjustWindowRectForDpi(r, kStyle, exStyle, dpi);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

 private:
  static constexpr DWORD kStyle =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  static DWORD ExStyle() {
    return WS_EX_CONTROLPARENT | (FormsBackend::OnTaskBar() ? WS_EX_APPWINDOW : 0);
  }

  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CLOSE: return OnClose();
      case WM_DPICHANGED: return OnDpiChanged(LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
      case WM_MEASUREITEM: return OnMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
      case WM_DRAWITEM: return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      case WM_DESTROY: return OnDestroy();
      case WM_COMMAND: return OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
      case DM_GETDEFID: return OnGetDefId();
      case WM_ACTIVATE: return OnActivate(LOWORD(wp));
      case WM_SETFOCUS: return OnSetFocus();
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
        return OnCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), msg);
      default: return Default(msg, wp, lp);
    }
  }

  LRESULT OnClose() {
    form_.Close();
    return 0;
  }

  // The window went to a monitor of another DPI: the system's suggested rectangle keeps it
  // where the user put it at the size for the new DPI.
  LRESULT OnDpiChanged(int dpi, const RECT& suggested) {
    FormsBackend::ApplyDpi(form_, dpi);
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }

  // Asked while the list is being created; FitComboHeights sets the final heights.
  LRESULT OnMeasureItem(MEASUREITEMSTRUCT& m) {
    if (m.CtlType != ODT_COMBOBOX) return FALSE;
    const auto* combo =
        dynamic_cast<const TComboBox*>(FormsBackend::ById(form_, static_cast<int>(m.CtlID)));
    if (!combo) return FALSE;
    m.itemHeight = static_cast<UINT>(FormsBackend::EntryHeight(*combo));
    return TRUE;
  }

  LRESULT OnDrawItem(const DRAWITEMSTRUCT& d) {
    const auto* combo =
        dynamic_cast<const TComboBox*>(FormsBackend::ById(form_, static_cast<int>(d.CtlID)));
    if (d.CtlType != ODT_COMBOBOX || !combo) return FALSE;
    FormsBackend::DrawEntry(*combo, d);
    return TRUE;
  }

  LRESULT OnDestroy() {
    FormsBackend::LastRect(form_) = PlacedRect(hwnd_);
    if (FormsBackend::IsMainForm(form_)) PostQuitMessage(0);
    return 0;
  }

  LRESULT OnCommand(int id, int code, HWND control) {
    TButton* button = nullptr;
    if (id == IDCANCEL) {
      button = FormsBackend::CancelButton(form_);
    } else if (id == IDOK) {
      button = EnterButton();
    } else if (TWinControl* c = FormsBackend::ById(form_, id)) {
      if (code == BN_CLICKED || !control) button = dynamic_cast<TButton*>(c);
    }
    if (button) button->Click();
    return 0;
  }

  // Enter presses the focused button, or the default button when no button has the focus.
  TButton* EnterButton() {
    auto* focused = dynamic_cast<TButton*>(FormsBackend::ByHandle(form_, GetFocus()));
    return focused ? focused : FormsBackend::DefaultButton(form_);
  }

  // Our buttons sit on a panel, not among the form's direct children where the dialog
  // manager may look this id up; when it does not find it, it sends IDOK instead, which
  // leads to EnterButton as well.
  LRESULT OnGetDefId() {
    TButton* b = EnterButton();
    return b ? MAKELRESULT(FormsBackend::Id(*b), DC_HASDEFID) : 0;
  }

  LRESULT OnActivate(int state) {
    if (state == WA_INACTIVE) {
      HWND f = GetFocus();
      if (f && IsChild(hwnd_, f)) lastFocus_ = f;
    } else {
      RestoreFocus();
    }
    return 0;
  }

  LRESULT OnSetFocus() {
    RestoreFocus();
    return 0;
  }

  void RestoreFocus() {
    HWND target = lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_)
                      ? lastFocus_
                      : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (target) SetFocus(target);
  }

  // Labels and the area around the buttons show the form's colour.
  LRESULT OnCtlColor(HDC dc, HWND control, UINT msg) {
    if (msg == WM_CTLCOLORSTATIC && !dynamic_cast<TLabel*>(FormsBackend::ByHandle(form_, control)))
      return Default(msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    SetBkColor(dc, kMoneyGreen);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return reinterpret_cast<LRESULT>(MoneyGreenBrush());
  }

  TForm& form_;
  HWND lastFocus_ = nullptr;
};

// A panel: the form's colour with a one-pixel raised edge. The system controls inside it
// report to it; those reports go on to the form.
class PanelWindow : public Window {
 public:
  void Create(const TBounds& b, HWND parent, int id) {
    // b at the form's DPI.
    CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"",
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, b.Left, b.Top, b.Width, b.Height,
                    parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), this);
  }

 private:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_COMMAND:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_MEASUREITEM:
      case WM_DRAWITEM:
        return SendMessageW(GetAncestor(hwnd_, GA_ROOT), msg, wp, lp);
      case WM_PAINT: return OnPaint();
      case WM_PRINTCLIENT: return OnPrintClient(reinterpret_cast<HDC>(wp));
      default: return Default(msg, wp, lp);
    }
  }

  void DrawFace(HDC dc, bool erase) {
    RECT r;
    GetClientRect(hwnd_, &r);
    if (erase) FillRect(dc, &r, MoneyGreenBrush());
    DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
  }

  LRESULT OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    DrawFace(dc, false);
    EndPaint(hwnd_, &ps);
    return 0;
  }

  // Themed buttons ask for the parent's background this way.
  LRESULT OnPrintClient(HDC dc) {
    DrawFace(dc, true);
    return 0;
  }
};

}  // namespace win32

// ---- TWinControl ----

TWinControl::TWinControl(TWinControl& parent, const TBounds& bounds)
    : form_(parent.form_), parent_(&parent), bounds_(bounds), native_(std::make_unique<Native>()) {
  FormsBackend::Register(*this);
}

TWinControl::TWinControl(const TBounds& bounds)
    : form_(nullptr), parent_(nullptr), bounds_(bounds), native_(std::make_unique<Native>()) {}

TWinControl::~TWinControl() {
  if (!native_->window && native_->Handle()) DestroyWindow(native_->hwnd);
  native_->window.reset();
  FormsBackend::Unregister(*this);
}

void TWinControl::SetBounds(const TBounds& bounds) {
  bounds_ = bounds;
  HWND h = native_->Handle();
  if (!h) return;
  const TBounds b = PixelBounds();
  if (!parent_) {
    // The frame stays as it is: the window grows by what the client area grows.
    RECT window, client;
    GetWindowRect(h, &window);
    GetClientRect(h, &client);
    SetWindowPos(h, nullptr, 0, 0, window.right - window.left + b.Width - client.right,
                 window.bottom - window.top + b.Height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const auto* combo = dynamic_cast<const TComboBox*>(this);
  MoveWindow(h, b.Left, b.Top, b.Width, combo ? FormsBackend::ComboWindowHeight(*combo) : b.Height,
             TRUE);
}

TPanel::TPanel(TWinControl& parent, const TBounds& bounds) : TWinControl(parent, bounds) {
  auto window = std::make_unique<win32::PanelWindow>();
  window->Create(PixelBounds(), FormsBackend::ParentHandle(*this), FormsBackend::Id(*this));
  native_->window = std::move(window);
}
TPanel::~TPanel() = default;

// ---- TLabel ----

TLabel::TLabel(TWinControl& parent, const TBounds& bounds, const std::u16string& caption,
               TAlignment alignment)
    : TWinControl(parent, bounds), caption_(caption), alignment_(alignment) {
  const DWORD align = alignment == TAlignment::Center ? SS_CENTER : SS_LEFT;
  native_->hwnd = FormsBackend::CreateChild(*this, L"STATIC", caption, align);
}
TLabel::~TLabel() = default;

// A static control paints itself as soon as its text is set, and under Wine that costs
// more than the hundred entities between two progress steps of the pass, which sets the
// caption at every step but repaints only now and then. The window therefore gets the
// caption at the next Repaint, or when the message loop runs again (TApplication::Run).
void TLabel::SetCaption(const std::u16string& caption) {
  caption_ = caption;
  native_->captionPending = true;
}

void TLabel::Repaint() {
  HWND h = native_->Handle();
  if (!h) return;
  if (native_->captionPending) {
    native_->captionPending = false;
    // The text alone: RedrawWindow paints it once.
    DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(win32::Wide(caption_)));
  }
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- TComboBox ----

TComboBox::TComboBox(TWinControl& parent, const TBounds& bounds) : TWinControl(parent, bounds) {
  HWND h = FormsBackend::CreateChild(
      *this, L"COMBOBOX", u"",
      WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
      FormsBackend::ComboWindowHeight(*this));
  native_->hwnd = h;
  FormsBackend::FitComboHeights(*this);
  SendMessageW(h, CB_SETMINVISIBLE, win32::kDropDownCount, 0);
  // A list of fixed entries takes no typed text.
  ImmAssociateContext(h, nullptr);
}
TComboBox::~TComboBox() = default;

void TComboBox::TItems::Clear() {
  list_.clear();
  if (HWND h = owner_.native_->Handle()) SendMessageW(h, CB_RESETCONTENT, 0, 0);
}

void TComboBox::TItems::Add(const std::u16string& s) {
  list_.push_back({s, std::nullopt});
  if (HWND h = owner_.native_->Handle())
    SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::Wide(list_.back().text)));
}

void TComboBox::TItems::SetSample(int32_t i, TSampleColour colour) {
  if (i < 0 || i >= Count()) return;
  list_[static_cast<size_t>(i)].sample = colour;
  if (HWND h = owner_.native_->Handle()) InvalidateRect(h, nullptr, FALSE);
}

int32_t TComboBox::ItemIndex() const {
  HWND h = native_->Handle();
  if (!h) return -1;
  const auto i = static_cast<int32_t>(SendMessageW(h, CB_GETCURSEL, 0, 0));
  return i < 0 ? -1 : i;
}

void TComboBox::SetItemIndex(int32_t index) {
  HWND h = native_->Handle();
  if (!h) return;
  const bool inList = index >= 0 && index < Items.Count();
  SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(inList ? index : -1), 0);
}

// ---- TButton ----

TButton::TButton(TWinControl& parent, const TBounds& bounds, const std::u16string& caption,
                 bool isDefault, bool isCancel)
    : TWinControl(parent, bounds), caption_(caption), default_(isDefault), cancel_(isCancel) {
  const DWORD kind = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  native_->hwnd = FormsBackend::CreateChild(*this, L"BUTTON", caption, WS_TABSTOP | kind);
}
TButton::~TButton() = default;

void TButton::Click() {
  if (OnClick) OnClick();
}

// ---- TForm ----

TForm::TForm(int32_t clientWidth, int32_t clientHeight, const std::u16string& caption)
    : TWinControl(TBounds{0, 0, clientWidth, clientHeight}), caption_(caption) {
  form_ = this;
  win32::RegisterClasses();
  auto window = std::make_unique<win32::FormWindow>(*this);
  auto* w = window.get();
  native_->window = std::move(window);
  w->Create(caption);
}

// The controls are gone by now; the window follows with the base.
TForm::~TForm() {
  if (native_->font) DeleteObject(native_->font);
}

int32_t TForm::Dpi() const { return native_->dpi; }

namespace {
RECT WindowRect(const TForm& f, const RECT& last) {
  HWND h = FormsBackend::Handle(f);
  return h ? win32::PlacedRect(h) : last;
}
}  // namespace

int32_t TForm::Left() const { return WindowRect(*this, native_->lastRect).left; }
int32_t TForm::Top() const { return WindowRect(*this, native_->lastRect).top; }
int32_t TForm::Width() const {
  const RECT r = WindowRect(*this, native_->lastRect);
  return r.right - r.left;
}
int32_t TForm::Height() const {
  const RECT r = WindowRect(*this, native_->lastRect);
  return r.bottom - r.top;
}

void TForm::SetLeft(int32_t left) {
  if (HWND h = native_->Handle())
    SetWindowPos(h, nullptr, left, Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetTop(int32_t top) {
  if (HWND h = native_->Handle())
    SetWindowPos(h, nullptr, Left(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetCaption(const std::u16string& caption) {
  caption_ = caption;
  if (HWND h = native_->Handle()) SetWindowTextW(h, win32::Wide(caption_));
}

void TForm::ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                           TMessageIcon icon) {
  const UINT kind = icon == TMessageIcon::Error ? MB_ICONERROR : 0;
  MessageBoxW(native_->Handle(), win32::Wide(text), win32::Wide(caption), kind | MB_OK);
}

void TForm::Show() {
  HWND h = native_->Handle();
  if (closed_ || !h || IsWindowVisible(h)) return;
  if (OnShow) OnShow();
  KeepOnScreen();
  ShowWindow(h, SW_SHOW);
  UpdateWindow(h);
  SetForegroundWindow(h);
}

bool TForm::Visible() const {
  HWND h = native_->Handle();
  return h && IsWindowVisible(h);
}

void TForm::Close() {
  if (closing_) return;
  closing_ = true;
  if (OnClose) OnClose();
  closed_ = true;
  if (HWND h = native_->Handle()) DestroyWindow(h);
}

void TForm::KeepOnScreen() {
  HWND h = native_->Handle();
  if (!h) return;
  RECT r;
  GetWindowRect(h, &r);
  if (MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) return;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) return;
  const TScreenRect placed =
      PlaceInside({r.left, r.top, r.right, r.bottom},
                  {mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom});
  SetWindowPos(h, nullptr, placed.Left, placed.Top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- TApplication ----

TApplication Application;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  MSG msg;
  for (;;) {
    FormsBackend::ShowPendingCaptions(*mainForm_);
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    HWND main = FormsBackend::Handle(*mainForm_);
    // Alt+F4 closes whatever has the focus; Wine's drop-down list would take it for F4.
    if (main && msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4 &&
        (msg.hwnd == main || IsChild(main, msg.hwnd))) {
      SendMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
      continue;
    }
    if (main && IsDialogMessageW(main, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::u16string TApplication::ExeName() const { return ExecutablePath(); }

}  // namespace platform
