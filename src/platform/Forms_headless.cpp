// The form layer without windows: every control keeps its state in memory, label
// repaints are recorded, and a list of monitors stands in for the screen.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/FormsTesting.h"

namespace platform {

// One struct serves every control: a combo box uses only itemIndex, a form only the other fields.
// A new form is therefore hidden and at 0, 0.
struct TWinControl::Native {
  int32_t itemIndex = -1;  // combo box
  int32_t left = 0;        // form
  int32_t top = 0;
  int32_t dpi = kDesignDpi;
  bool visible = false;
};

namespace {

std::vector<TMonitor> DefaultMonitors() { return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}; }

// What the forms read and the test controls set. The initialisers are also the defaults that Reset
// brings back.
struct HeadlessState {
  std::u16string exeName;
  // Tells a path set by a test from none, so that even an empty one is reported.
  bool exeNameSet = false;
  std::vector<TMonitor> monitors = DefaultMonitors();
  int32_t dpi = kDesignDpi;
  std::function<void(TForm&)> userActions;
  std::vector<headless::TRepaint> repaints;
  std::vector<headless::TMessageBox> messageBoxes;
};

HeadlessState& State() {
  // Built on first use, so it is ready even for a control constructed during static
  // initialisation.
  static HeadlessState state;
  return state;
}

// Right and Bottom are exclusive: a window starting at x = 1920 does not meet a monitor spanning 0
// to 1920.
bool Intersects(const TScreenRect& a, const TScreenRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Squared distance between two rectangles; 0 when they touch or overlap.
int64_t Gap2(const TScreenRect& a, const TScreenRect& b) {
  // Widened before subtracting, so that distant coordinates cannot overflow. A window spanning
  // 2000 to 2300 beside a monitor spanning 0 to 1920 gives max(0, -2300, 80) = 80; level with it,
  // dy is 0 and the result 6400.
  const int64_t dx = std::max<int64_t>({0, int64_t{b.Left} - a.Right, int64_t{a.Left} - b.Right});
  const int64_t dy = std::max<int64_t>({0, int64_t{b.Top} - a.Bottom, int64_t{a.Top} - b.Bottom});
  return dx * dx + dy * dy;
}

}  // namespace

struct FormsBackend {
  static void Register(TWinControl& c) {
    // Controls inside a panel join the same flat list, in order of construction, since form_ comes
    // from the parent.
    if (c.parent_) c.form_->controls_.push_back(&c);
  }
  // Reaches through form_, so a control must be destroyed before its form. A form has no parent
  // and was never listed.
  static void Unregister(TWinControl& c) {
    if (!c.parent_) return;
    auto& v = c.form_->controls_;
    v.erase(std::remove(v.begin(), v.end(), &c), v.end());
  }
  static void ResetApplication(TApplication& a) {
    a.forms_.clear();
    a.mainForm_ = nullptr;
    a.mainFormOnTaskBar_ = false;
    a.title_.clear();
  }
};

// ---- TWinControl ----

TWinControl::TWinControl(TWinControl& parent, const TBounds& bounds)
    : form_(parent.form_), parent_(&parent), bounds_(bounds), native_(std::make_unique<Native>()) {
  FormsBackend::Register(*this);
}

TWinControl::TWinControl(const TBounds& bounds)
    : form_(nullptr), parent_(nullptr), bounds_(bounds), native_(std::make_unique<Native>()) {}

TWinControl::~TWinControl() { FormsBackend::Unregister(*this); }

void TWinControl::SetBounds(const TBounds& bounds) { bounds_ = bounds; }

TPanel::TPanel(TWinControl& parent, const TBounds& bounds) : TWinControl(parent, bounds) {}
TPanel::~TPanel() = default;

// ---- TLabel ----

TLabel::TLabel(TWinControl& parent, const TBounds& bounds, const std::u16string& caption,
               TAlignment alignment)
    : TWinControl(parent, bounds), caption_(caption), alignment_(alignment) {}
TLabel::~TLabel() = default;

void TLabel::SetCaption(const std::u16string& caption) { caption_ = caption; }

// The caption is copied, so a later SetCaption leaves the record as it was.
void TLabel::Repaint() { State().repaints.push_back({this, caption_}); }

// ---- TComboBox ----

TComboBox::TComboBox(TWinControl& parent, const TBounds& bounds) : TWinControl(parent, bounds) {}
TComboBox::~TComboBox() = default;

void TComboBox::TItems::Clear() {
  list_.clear();
  // The old index would point at an entry that is gone.
  owner_.native_->itemIndex = -1;
}

void TComboBox::TItems::Add(const std::u16string& s) { list_.push_back({s, std::nullopt}); }

void TComboBox::TItems::SetSample(int32_t i, TSampleColour colour) {
  if (i >= 0 && i < Count()) list_[static_cast<size_t>(i)].sample = colour;
}

int32_t TComboBox::ItemIndex() const { return native_->itemIndex; }

void TComboBox::SetItemIndex(int32_t index) {
  // An index outside the list clears the selection: with three entries, 2 selects the last, while
  // 3 and -1 both give -1.
  native_->itemIndex = index >= 0 && index < Items.Count() ? index : -1;
}

// ---- TButton ----

TButton::TButton(TWinControl& parent, const TBounds& bounds, const std::u16string& caption,
                 bool isDefault, bool isCancel)
    : TWinControl(parent, bounds), caption_(caption), default_(isDefault), cancel_(isCancel) {}
TButton::~TButton() = default;

void TButton::Click() {
  if (OnClick) OnClick();
}

// ---- TForm ----

TForm::TForm(int32_t clientWidth, int32_t clientHeight, const std::u16string& caption)
    : TWinControl(TBounds{0, 0, clientWidth, clientHeight}), caption_(caption) {
  // Must come before any child is made, as children copy form_ from their parent.
  form_ = this;
  // Read once, so a later SetDpi leaves this form alone.
  native_->dpi = State().dpi;
}

TForm::~TForm() = default;

int32_t TForm::Dpi() const { return native_->dpi; }

int32_t TForm::Left() const { return native_->left; }
int32_t TForm::Top() const { return native_->top; }
void TForm::SetLeft(int32_t left) { native_->left = left; }
void TForm::SetTop(int32_t top) { native_->top = top; }
// The frame is not scaled with the DPI: a client area of 400 x 300 pixels makes a window of 406 x
// 329.
int32_t TForm::Width() const { return PixelBounds().Width + 2 * headless::kFrameSide; }
int32_t TForm::Height() const {
  return PixelBounds().Height + headless::kFrameTop + headless::kFrameSide;
}

void TForm::SetCaption(const std::u16string& caption) { caption_ = caption; }

void TForm::ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                           TMessageIcon icon) {
  State().messageBoxes.push_back({this, caption, text, icon});
}

void TForm::Show() {
  if (closed_ || native_->visible) return;
  // Runs before KeepOnScreen, so a position the handler sets is still checked against the
  // monitors. The form is not yet visible here.
  if (OnShow) OnShow();
  KeepOnScreen();
  native_->visible = true;
}

bool TForm::Visible() const { return native_->visible; }

void TForm::Close() {
  if (closing_) return;
  // Set before the handler, so a Close from inside OnClose returns at once. It is never cleared,
  // so OnClose runs at most once.
  closing_ = true;
  if (OnClose) OnClose();
  native_->visible = false;
  // From here on Show does nothing; a closed form cannot be reopened.
  closed_ = true;
}

// Moves the window only when no part of it is on a monitor; a partly visible one stays where it
// is.
void TForm::KeepOnScreen() {
  const auto& monitors = State().monitors;
  const TScreenRect window{Left(), Top(), Left() + Width(), Top() + Height()};
  const TMonitor* nearest = nullptr;
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const auto& m : monitors) {
    if (Intersects(window, m.Bounds)) return;
    const int64_t d = Gap2(window, m.Bounds);
    // Strictly less, so the first of two equally near monitors wins.
    if (d < best) {
      best = d;
      nearest = &m;
    }
  }
  // With an empty monitor list the window stays put.
  if (!nearest) return;
  // The nearest monitor is chosen by its full bounds, but the window is placed by the work area,
  // which on the default monitor leaves out the bottom 40 rows.
  const TScreenRect placed = PlaceInside(window, nearest->WorkArea);
  SetLeft(placed.Left);
  SetTop(placed.Top);
}

// ---- TApplication ----

TApplication Application;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize() {}

// There is no message loop: the actions run to their end inside this call, and the form stays open
// unless they close it.
void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  if (State().userActions) State().userActions(*mainForm_);
}

std::u16string TApplication::ExeName() const {
  return State().exeNameSet ? State().exeName : ExecutablePath();
}

// ---- test controls ----

namespace headless {

void Reset() {
  FormsBackend::ResetApplication(Application);
  State() = HeadlessState{};
}

void SetExeName(const std::u16string& path) {
  State().exeName = path;
  State().exeNameSet = true;
}

void SetMonitors(const std::vector<TMonitor>& monitors) { State().monitors = monitors; }

void SetDpi(int32_t dpi) { State().dpi = dpi; }

void SetUserActions(std::function<void(TForm&)> actions) { State().userActions = std::move(actions); }

// Refers to the live list: later repaints add to it, and ClearRepaints or Reset empties it.
const std::vector<TRepaint>& Repaints() { return State().repaints; }

const std::vector<TMessageBox>& MessageBoxes() { return State().messageBoxes; }

void ClearRepaints() { State().repaints.clear(); }

// Matches by address alone and returns copies, which outlast a ClearRepaints.
std::vector<std::u16string> RepaintsOf(const TLabel& label) {
  std::vector<std::u16string> out;
  for (const auto& r : State().repaints)
    if (r.label == &label) out.push_back(r.caption);
  return out;
}

}  // namespace headless

}  // namespace platform
