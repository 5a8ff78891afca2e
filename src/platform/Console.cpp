/*
 * Answers whether standard error is a terminal, sets the Windows console to UTF-8 output, and runs
 * another program to its end. RunProgram converts the arguments to the platform's form, starts the
 * program through the search path and waits. Failures to start or wait come back as -1.
 */
#include "platform/Console.h"

#include "platform/Encoding.h"

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace platform {

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

void UseUtf8Console() {
#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);
#endif
}

int RunProgram(const std::vector<std::u16string>& args) {
  if (args.empty()) return -1;
#ifdef _WIN32
  std::vector<std::wstring> w;
  for (const auto& a : args) {
    // The C run-time joins the arguments into one command line: quote each one.
    std::wstring q = L"\"";
    for (char16_t c : a) {
      if (c == u'"') q += L'\\';
      q += static_cast<wchar_t>(c);
    }
    w.push_back(q + L"\"");
  }
  std::vector<const wchar_t*> argv;
  for (const auto& a : w) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const std::wstring name(args[0].begin(), args[0].end());
  const intptr_t rc = _wspawnvp(_P_WAIT, name.c_str(), argv.data());
  return rc < 0 ? -1 : static_cast<int>(rc);
#else
  std::vector<std::string> a8;
  for (const auto& a : args) {
    std::string s;
    EncodeUtf8(a, s);
    a8.push_back(s);
  }
  std::vector<char*> argv;
  // A separate loop, because growing a8 could move its strings and leave earlier pointers
  // dangling.
  for (auto& a : a8) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so any nonzero result is a failure.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A program ended by a signal has no exit code to pass on.
  if (!WIFEXITED(status)) return -1;
  // The shell's way of saying "not found" when the program could not be executed.
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
#endif
}

}  // namespace platform
