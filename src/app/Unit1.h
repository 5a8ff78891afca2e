#pragma once
// The line-colour dialog: the colour list, the settings file beside the executable and
// the pass that writes the selection back to the host in the chosen colour.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <tz37/exchange/ZarGaibu.h>
#include "platform/Forms.h"

class TForm1 : public platform::TForm {
 public:
  TForm1();
  ~TForm1() override;

  platform::TPanel Panel1;
  platform::TLabel Label1;
  platform::TComboBox ComboBox1;
  platform::TLabel Label2;
  platform::TPanel Panel2;
  platform::TButton Button1;
  platform::TButton Button2;

  // The model of this run: created in FormShow, freed in FormClose.
  std::unique_ptr<TJGdata> JG;

  // The clock that paces the progress repaints of the pass; tests put in their own.
  std::function<std::chrono::steady_clock::time_point()> ProgressClock =
      std::chrono::steady_clock::now;

  void OpenDatFile();
  void SaveDatFile();

  void FormShow();
  void FormClose();
  void Button1Click();
  void Button2Click();

 private:
  // Makes room for a status of `lines` lines: the label, its panel and the dialog grow.
  void FitStatusLines(int32_t lines);
  // Rewrites the exchange file: the selection in colour `choice` (a list index).
  void LineColourPass(int32_t choice);

  std::u16string AppPath;  // the executable's folder, with its trailing separator
  std::u16string DatFile;  // the executable's path with the extension ".dat"
  bool OKflag = false;
  bool Damaged = false;  // the exchange file was cut short: OK writes nothing
  int32_t cb1 = 0;
};

// The one dialog of the program; the settings are read and written through it.
extern TForm1* Form1;

// The width in pixels of `text` in the status line's font (Tahoma, 13 px), estimated from
// classes of characters, so that the same wording is chosen on every system.
int32_t EstimatedTextWidth(std::u16string_view text);

// The status line before OK for an exchange file that was read: what OK redraws, which
// entities it leaves out because they cannot be drawn (they are gone afterwards) and how many
// block insertions it does not write back. One line when all are redrawn, otherwise one line
// to a fact, separated by line feeds; a line that would be wider than `width` pixels takes a
// shorter wording where there is one.
std::u16string SelectionStatus(int32_t entities, int32_t blocks, int32_t degenerate, int32_t width);

// The lines of a status text.
int32_t StatusLineCount(std::u16string_view status);
