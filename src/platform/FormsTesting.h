#pragma once
// What the tests and benchmarks see and set of the headless form backend: the monitors,
// the DPI, the user's actions, and a record of repaints and message boxes. Only the headless
// backend defines these; the program, built on the Win32 one, never includes this header.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Forms.h"

namespace platform {

namespace headless {

// Forgets the application's forms, title, executable name, monitors, DPI, repaint log and
// message boxes.
void Reset();
// The path that ExeName reports (default: the test program's own path).
void SetExeName(const std::u16string& path);
// The monitors that Show keeps the form on (default: one of 1920 x 1080 at 0, 0 with a
// work area of 1920 x 1040).
void SetMonitors(const std::vector<TMonitor>& monitors);
// The DPI of forms created from now on (default 96).
void SetDpi(int32_t dpi);
// What Run does between showing the main form and returning (stands in for the user).
void SetUserActions(std::function<void(TForm&)> actions);

// Every Repaint of a label, in order.
struct TRepaint {
  const TLabel* label;
  std::u16string caption;
};
const std::vector<TRepaint>& Repaints();
void ClearRepaints();
// The captions that one label showed at its repaints.
std::vector<std::u16string> RepaintsOf(const TLabel& label);

// Every message box shown, in order.
struct TMessageBox {
  const TForm* owner;
  std::u16string caption;
  std::u16string text;
  TMessageIcon icon;
};
const std::vector<TMessageBox>& MessageBoxes();

// The headless frame: a classic fixed single border around the (scaled) client area.
inline constexpr int32_t kFrameSide = 3;
inline constexpr int32_t kFrameTop = 26;  // border and caption bar

}  // namespace headless

}  // namespace platform
