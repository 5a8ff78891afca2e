// Program start: the dialog is the main window; the process ends when it has closed.
#include "app/Unit1.h"
#include "platform/Forms.h"

// The GUI entry point (-municode). Declared here with the handle's own type instead of
// through <windows.h>, which only the platform layer includes.
struct HINSTANCE__;
extern "C" int __stdcall wWinMain(HINSTANCE__*, HINSTANCE__*, wchar_t*, int) {
  platform::Application.Initialize();
  platform::Application.SetMainFormOnTaskBar(true);
  platform::Application.SetTitle(u"tz37 - 線色変更");
  platform::Application.CreateForm(Form1);
  platform::Application.Run();
  return 0;
}
