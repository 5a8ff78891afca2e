// mytool: the smallest external tool for the host, to copy and start from.
//
// The host writes the selection into ZAR_TEMP.TXT beside this program, starts it and
// reads the same file back when it ends. This tool reads the selection and answers "hq":
// nothing to do, the drawing stays as it is.
#include <string>

#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarToolKit.h>

int main() {
  // The exchange file beside the executable, whatever the working folder.
  const std::u16string fn = zar::kit::ExchangeFilePath();
  TJGdata jg;
  // No exchange file: not started by the host. Write nothing.
  if (!jg.OpenTempFile(fn)) return zar::kit::kFileError;
  jg.S_Init();

  // Your work goes here: read jg.EntN entities through jg.EntNo, build new ones with the
  // A_ functions in a model of your own, or send commands with the S_ functions.

  // Nothing was sent, so the file becomes the single line "hq", in the encoding the host
  // used: the host then changes nothing.
  return jg.SaveTempFile(fn) ? zar::kit::kDone : zar::kit::kFileError;
}
