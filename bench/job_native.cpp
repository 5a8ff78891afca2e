// The dialog's whole job in a fresh process, headless: FormShow reads FOLDER/ZAR_TEMP.TXT,
// the user picks "SXF-3" and presses OK, the pass recolours the selection and the
// exchange file is written over. Run it under /usr/bin/time or hyperfine:
//   job_native FOLDER
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/Unit1.h"
#include "platform/Forms.h"
#include "platform/FormsTesting.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: job_native FOLDER\n");
    return 2;
  }
  namespace hl = platform::headless;
  hl::SetExeName((std::filesystem::absolute(argv[1]) / "tz37.exe").u16string());
  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  form->Show();
  form->ComboBox1.SetItemIndex(12);
  form->Button1.Click();
  return 0;
}
