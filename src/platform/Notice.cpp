/*
 * Tells whether text on standard error would be seen, shows a message box and writes raw bytes to
 * standard error; the Windows build asks the system, the other build always answers yes and shows
 * nothing.
 */
#include "platform/Notice.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

#ifdef _WIN32

bool StandardErrorSeen() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return false;
  switch (GetFileType(err)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE: return true;
    case FILE_TYPE_CHAR: {
      // A console that only this process uses was made for it and closes with it.
      DWORD ids[2];
      // The call returns the full number of attached processes even when the array is too small,
      // so two slots are enough; 0, its failure value, counts as unseen.
      return GetConsoleProcessList(ids, 2) > 1;
    }
    default: return false;
  }
}

void ShowNotice(const std::u16string& caption, const std::u16string& text) {
  MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()),
              reinterpret_cast<const wchar_t*>(caption.c_str()), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

#else

bool StandardErrorSeen() { return true; }

void ShowNotice(const std::u16string&, const std::u16string&) {}

#endif

void WriteStandardError(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
