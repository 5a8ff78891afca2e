// mytool: the smallest external tool for the host, to copy and start from.
//
// The host writes the selection into ZAR_TEMP.TXT beside this program, starts it and
// reads the same file back when it ends. This tool reads the selection and answers "hq":
// nothing to do, the drawing stays as it is.
#include <filesystem>
#include <string>

#include <tz37/exchange/ZarGaibu.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The exchange file beside the executable, whatever the working folder.
std::u16string ExchangeFile() {
#ifdef _WIN32
  std::wstring buf(32768, L'\0');
  buf.resize(GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size())));
  const std::filesystem::path exe(buf);
#else
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
#endif
  return (exe.parent_path() / "ZAR_TEMP.TXT").u16string();
}

}  // namespace

int main() {
  const std::u16string fn = ExchangeFile();
  TJGdata jg;
  // No exchange file: not started by the host. Write nothing.
  if (!jg.OpenTempFile(fn)) return 1;
  jg.S_Init();

  // Your work goes here: read jg.EntN entities through jg.EntNo, build new ones with the
  // A_ functions in a model of your own, or send commands with the S_ functions.

  // Nothing was sent, so the file becomes the single line "hq", in the encoding the host
  // used: the host then changes nothing.
  return jg.SaveTempFile(fn) ? 0 : 1;
}
