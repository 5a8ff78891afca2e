// An outside tool: reads an exchange file, writes every entity back as stored and saves
// the commands to a second file. It has helpers of its own named like the library's.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

#include <tz37/exchange/ZarGaibu.h>
#include <tz37/version.h>

#ifdef _WIN32
#include <windows.h>
#endif

static_assert(TZ37_VERSION_MAJOR == 1 && TZ37_VERSION_MINOR >= 2, "tz37 1.2 or later");

// Global, as the tool's authors wrote them; they must link beside the library.
double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// Packs the other way round from the library's colour packer, so the output tells which ran.
int32_t MakeRGB(int32_t r, int32_t g, int32_t b) { return r * 65536 + g * 256 + b; }

#ifdef _WIN32
// The tool's own Windows code keeps its narrow calls: no UNICODE comes with the library.
[[maybe_unused]] static int SayDone() { return MessageBox(nullptr, "done", "tool", MB_OK); }
#endif

// Argument `i` as the library takes a file name: from the wide command line on Windows, whose
// narrow one is in the ANSI code page, and from UTF-8 elsewhere.
static std::u16string Arg(char** argv, int i) {
#ifdef _WIN32
  (void)argv;
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::u16string out;
  if (wide != nullptr && i < n) out.assign(wide[i], wide[i] + std::wcslen(wide[i]));
  LocalFree(wide);
  return out;
#else
  const std::string utf8 = argv[i];
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).u16string();
#endif
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: consumer INPUT OUTPUT\n");
    return 2;
  }
  TJGdata jg;
  if (!jg.OpenTempFile(Arg(argv, 1))) return 1;
  jg.S_Init();
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  if (!jg.SaveTempFile(Arg(argv, 2))) return 1;
  std::printf("tz37 %s: %d entities, distance %.1f, rgb %d\n", TZ37_VERSION_STRING,
              static_cast<int>(jg.EntN), Distance(0, 0, 3, 4), static_cast<int>(MakeRGB(1, 2, 3)));
  return 0;
}
