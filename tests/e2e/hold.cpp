// Keeps a file open for a while, as a virus scanner, the search indexer or a second tool
// reading the exchange file does, for the end-to-end tests: run in the same Wine prefix
// beside the program.
//
//   tz37_hold <file> <milliseconds> delete|nodelete
//
// The file is opened for reading; others may read and write it meanwhile, and with
// "delete" also delete or replace it (as scanners allow). Prints "held" once the file is
// open and "released" once it is closed, each on a line of its own; exits with 1 when the
// file does not open.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 || (std::wcscmp(argv[3], L"delete") != 0 && std::wcscmp(argv[3], L"nodelete") != 0)) {
    std::fputs("usage: tz37_hold <file> <milliseconds> delete|nodelete\n", stderr);
    return 2;
  }
  const DWORD share =
      FILE_SHARE_READ | FILE_SHARE_WRITE | (std::wcscmp(argv[3], L"delete") == 0 ? FILE_SHARE_DELETE : 0);
  const HANDLE h =
      CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::printf("failed %lu\n", GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  CloseHandle(h);
  std::puts("released");
  std::fflush(stdout);
  return 0;
}
