#pragma once
// The small form layer the dialog is built on: an application object, a form, panels,
// labels, a drop-down list and push buttons. One header, two backends: Win32 (the real
// program) and headless (tests, benchmarks), which keeps state and records repaints; what
// the tests see and set of the headless one is FormsTesting.h.
//
// Positions and sizes of controls are given in pixels at 96 DPI, inside their parent's
// client area; every form shows them scaled to its own DPI. A form's Left and Top are
// those of the whole window, frame included, in screen pixels.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct TBounds {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// A rectangle on the screen; Right and Bottom are exclusive.
struct TScreenRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TMonitor {
  TScreenRect Bounds;
  TScreenRect WorkArea;  // the monitor less the taskbar
};

// Moves a window rectangle inside an area, keeping its size; a window larger than the
// area keeps its top-left corner on the area's top-left corner.
inline TScreenRect PlaceInside(const TScreenRect& window, const TScreenRect& area) {
  const int32_t w = window.Right - window.Left;
  const int32_t h = window.Bottom - window.Top;
  int32_t left = window.Left;
  int32_t top = window.Top;
  if (left + w > area.Right) left = area.Right - w;
  if (top + h > area.Bottom) top = area.Bottom - h;
  if (left < area.Left) left = area.Left;
  if (top < area.Top) top = area.Top;
  return {left, top, left + w, top + h};
}

// The DPI at which the layout is given.
inline constexpr int32_t kDesignDpi = 96;

// x at `dpi`, rounded half away from zero as Windows' MulDiv rounds.
constexpr int32_t ScaleToDpi(int32_t x, int32_t dpi) {
  const int64_t p = int64_t{x} * dpi;
  const int64_t q = ((p < 0 ? -p : p) + kDesignDpi / 2) / kDesignDpi;
  return static_cast<int32_t>(p < 0 ? -q : q);
}

// A rectangle scales by its edges, so that controls that meet at 96 DPI meet at every DPI.
constexpr TBounds ScaleToDpi(const TBounds& b, int32_t dpi) {
  const int32_t left = ScaleToDpi(b.Left, dpi);
  const int32_t top = ScaleToDpi(b.Top, dpi);
  return {left, top, ScaleToDpi(b.Left + b.Width, dpi) - left,
          ScaleToDpi(b.Top + b.Height, dpi) - top};
}

// The dialog font (Tahoma) and how a drop-down list draws an entry, in pixels at a DPI:
// a square colour sample about the text's height, framed, then the text.
struct TListEntryLayout {
  int32_t FontHeight;   // character height
  int32_t ItemHeight;   // one entry of the open list, unless the font's line is taller
  int32_t SampleLeft;   // from the entry's left edge; the sample is centred vertically
  int32_t SampleSize;   // width and height, frame included
  int32_t FrameWidth;
  int32_t TextLeft;     // from the entry's left edge
};

constexpr TListEntryLayout ListEntryLayout(int32_t dpi) {
  return {ScaleToDpi(13, dpi), ScaleToDpi(16, dpi), ScaleToDpi(2, dpi),
          ScaleToDpi(12, dpi), ScaleToDpi(1, dpi),  ScaleToDpi(18, dpi)};
}

class TForm;

// The icon of a message box.
enum class TMessageIcon { Error };

// Gives each backend access to the controls' private parts.
struct FormsBackend;

// Anything with a window of its own: the form, its panels and its controls.
class TWinControl {
 public:
  virtual ~TWinControl();
  TWinControl(const TWinControl&) = delete;
  TWinControl& operator=(const TWinControl&) = delete;

  TForm& Form() const { return *form_; }
  // As laid out, at 96 DPI.
  const TBounds& Bounds() const { return bounds_; }
  // Where the control stands at its form's DPI; for the form, its client area.
  TBounds PixelBounds() const;
  // Lays the control out anew, at 96 DPI; for the form, its client area, the window keeping
  // its top-left corner.
  void SetBounds(const TBounds& bounds);

  // The backend's own data for this control (the window handle in Win32).
  struct Native;

 protected:
  // A child control inside `parent`.
  TWinControl(TWinControl& parent, const TBounds& bounds);
  // The form itself.
  explicit TWinControl(const TBounds& bounds);

  TForm* form_;
  TWinControl* parent_;
  TBounds bounds_;
  std::unique_ptr<Native> native_;

  friend struct FormsBackend;
};

class TPanel : public TWinControl {
 public:
  TPanel(TWinControl& parent, const TBounds& bounds);
  ~TPanel() override;
};

enum class TAlignment { LeftJustify, Center };

class TLabel : public TWinControl {
 public:
  TLabel(TWinControl& parent, const TBounds& bounds, const std::u16string& caption,
         TAlignment alignment = TAlignment::LeftJustify);
  ~TLabel() override;

  const std::u16string& Caption() const { return caption_; }
  void SetCaption(const std::u16string& caption);
  TAlignment Alignment() const { return alignment_; }
  // Paints the label now, without running the message loop.
  void Repaint();

 private:
  std::u16string caption_;
  TAlignment alignment_;
  friend struct FormsBackend;
};

// The colour sample of a list entry: a packed RGB value (r + g*256 + b*65536), or none
// for a frame without fill.
using TSampleColour = std::optional<int32_t>;

// A drop-down list without typing. Every entry shows a colour sample before its text.
class TComboBox : public TWinControl {
 public:
  TComboBox(TWinControl& parent, const TBounds& bounds);
  ~TComboBox() override;

  class TItems {
   public:
    void Clear();
    // A new entry's sample is none.
    void Add(const std::u16string& s);
    int32_t Count() const { return static_cast<int32_t>(list_.size()); }
    const std::u16string& operator[](int32_t i) const { return list_[static_cast<size_t>(i)].text; }
    // An index outside the entries is ignored.
    void SetSample(int32_t i, TSampleColour colour);
    TSampleColour Sample(int32_t i) const {
      return i >= 0 && i < Count() ? list_[static_cast<size_t>(i)].sample : std::nullopt;
    }

   private:
    struct TItem {
      std::u16string text;
      TSampleColour sample;
    };
    explicit TItems(TComboBox& owner) : owner_(owner) {}
    TComboBox& owner_;
    std::vector<TItem> list_;
    friend class TComboBox;
    friend struct FormsBackend;
  };
  TItems Items{*this};

  // -1 when no entry is selected.
  int32_t ItemIndex() const;
  // An index outside the items (-1 included) selects none.
  void SetItemIndex(int32_t index);

  friend struct FormsBackend;
};

class TButton : public TWinControl {
 public:
  // A default button is pressed by Enter, a cancel button by Esc.
  TButton(TWinControl& parent, const TBounds& bounds, const std::u16string& caption,
          bool isDefault, bool isCancel);
  ~TButton() override;

  const std::u16string& Caption() const { return caption_; }
  bool Default() const { return default_; }
  bool Cancel() const { return cancel_; }
  // Presses the button: runs OnClick.
  void Click();
  std::function<void()> OnClick;

 private:
  std::u16string caption_;
  bool default_;
  bool cancel_;
  friend struct FormsBackend;
};

// A dialog window with a fixed single border, a close box and a minimise button. Its
// client area and controls are laid out at 96 DPI and shown scaled to the window's DPI,
// again whenever the window moves to a monitor of another DPI.
class TForm : public TWinControl {
 public:
  TForm(int32_t clientWidth, int32_t clientHeight, const std::u16string& caption);
  ~TForm() override;

  int32_t Dpi() const;

  int32_t Left() const;
  int32_t Top() const;
  void SetLeft(int32_t left);
  void SetTop(int32_t top);
  // The whole window, frame included.
  int32_t Width() const;
  int32_t Height() const;

  const std::u16string& Caption() const { return caption_; }
  void SetCaption(const std::u16string& caption);

  // A message box with an OK button, owned by this form, which takes no input while it is
  // up; returns when the user has closed it.
  void ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                      TMessageIcon icon);

  // Runs OnShow, brings a window that lies off every monitor onto the nearest one, and
  // shows the window.
  void Show();
  bool Visible() const;
  // Runs OnClose once, while the window is still on screen, then destroys the window.
  // The close box, the system menu's Close and Alt+F4 come here too.
  void Close();
  bool Closed() const { return closed_; }

  std::function<void()> OnShow;
  std::function<void()> OnClose;

 private:
  void KeepOnScreen();

  std::u16string caption_;
  bool closing_ = false;
  bool closed_ = false;
  std::vector<TWinControl*> controls_;  // children, in creation (and tab) order
  friend struct FormsBackend;
  friend class TWinControl;
};

inline TBounds TWinControl::PixelBounds() const { return ScaleToDpi(bounds_, form_->Dpi()); }

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void Initialize();
  // The main form gets a taskbar button of its own.
  void SetMainFormOnTaskBar(bool on) { mainFormOnTaskBar_ = on; }
  bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
  void SetTitle(const std::u16string& title) { title_ = title; }
  const std::u16string& Title() const { return title_; }

  // Creates a form into `reference`; the first form created is the main form.
  template <class F>
  void CreateForm(F*& reference) {
    auto form = std::make_unique<F>();
    reference = form.get();
    if (!mainForm_) mainForm_ = form.get();
    forms_.push_back(std::move(form));
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until the main form has closed.
  void Run();
  // The running executable's full path.
  std::u16string ExeName() const;

 private:
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  bool mainFormOnTaskBar_ = false;
  std::u16string title_;
  friend struct FormsBackend;
};

extern TApplication Application;

}  // namespace platform
