// What the example tools share: the entry point, the exchange file beside the program,
// paths in messages, and for the tools that replace the selection their arguments, the
// refusal of block insertions and the answer. Each tool's CMake project adds this folder
// to its include path; a tool of your own may copy the file beside its source.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <tz37/exchange/ZarGaibu.h>
#include <tz37/util/MyFunc.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tool {

namespace fs = std::filesystem;

// The exit codes.
enum Exit : int {
  kDone = 0,         // the file was rewritten, or left as it was with nothing to change
  kFileError = 1,    // FILE missing, unreadable or unwritable
  kBadArguments = 2, // nothing read or written
  kEscape = 3,       // interrupted: the file holds no "hd" and no entity
  kBlocks = 4,       // the selection holds block insertions: the file stays
};

// The folder of this program, where the host writes the exchange file.
inline fs::path ExeFolder() {
#ifdef _WIN32
  std::wstring buf(32768, L'\0');
  buf.resize(GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size())));
  return fs::path(buf).parent_path();
#else
  return fs::read_symlink("/proc/self/exe").parent_path();
#endif
}

// A path or argument as UTF-8, for messages.
inline std::string Shown(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The tool's main, defined by the tool: its arguments, the program first, as paths, which
// hold them in UTF-16 on Windows (wmain) as the host and the user gave them.
int Run(const std::vector<fs::path>& args);

class Tool {
 public:
  // `usage` is the line after "usage: ", `values` the number of arguments before FILE.
  Tool(const char* name, const char* usage, size_t values) : name_(name), usage_(usage), values_(values) {}

  // One line on standard error, "NAME: message"; returns `code`.
  int Fail(int code, const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", name_, message.c_str());
    return code;
  }

  // Takes the values and FILE (default: ZAR_TEMP.TXT beside the program) from the command
  // line. The values come first whatever they begin with, so "-0.5" is a value; a FILE
  // that begins with "-" is taken for an unknown option. Returns -1 to go on, else the
  // exit code (after --help, 0).
  int Arguments(const std::vector<fs::path>& args, std::vector<std::u16string>& values) {
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
      std::printf("usage: %s\n", usage_);
      return kDone;
    }
    if (args.size() < values_ + 1 || args.size() > values_ + 2)
      return Fail(kBadArguments, std::string("usage: ") + usage_);
    for (size_t i = 1; i <= values_; ++i) values.push_back(args[i].u16string());
    if (args.size() == values_ + 2) {
      file_ = args.back();
      const std::string f = Shown(file_);
      if (!f.empty() && f[0] == '-')
        return Fail(kBadArguments, "unknown option '" + f + "' (usage: " + usage_ + ")");
    } else {
      file_ = ExeFolder() / "ZAR_TEMP.TXT";
    }
    return -1;
  }

  // Reads FILE into `jg`. Returns -1 to go on, else the exit code: a missing file is a
  // mistake from a command line, though the host never starts a tool without one.
  int Read(TJGdata& jg) const {
    const std::u16string fn = file_.u16string();
    if (!tz37::FileExist(fn)) return Fail(kFileError, "cannot read " + Shown(file_) + ": no such file");
    if (!jg.OpenTempFile(fn)) return Fail(kFileError, "cannot read " + Shown(file_));
    return -1;
  }

  // The library never sends block insertions, and after "hd" what becomes of the selected
  // ones lies with the host: a tool that must not lose them refuses before writing "hd".
  // Returns -1 to go on, else the exit code, with the file left as the host wrote it.
  int RefuseBlocks(const TJGdata& jg) const {
    if (jg.EntBlkN == 0) return -1;
    return Fail(kBlocks, "the selection holds " + std::to_string(jg.EntBlkN) +
                             " block insertion(s), which cannot be sent back: " + Shown(file_) +
                             " is left as it was");
  }

  // Replaces the selection: "hd", then the index entries that `keep` chooses exactly as
  // S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0) sends them, saved over FILE. Returns the exit
  // code. A failed save removes the file where it can (SaveTempFile), so that the host
  // finds no stale records; after Escape the file holds no "hd" and no entity.
  int Replace(TJGdata& jg, const std::function<bool(int32_t)>& keep) const {
    const std::u16string fn = file_.u16string();
    jg.S_Init();
    jg.StreamTempFile(fn);  // the lines go straight to the file (else to the buffer)
    jg.SendMem(u"hd");
    const bool done = jg.S_EntIfp(keep, -1, -1, -1, -1, -1, -1, -1, 0);
    if (!jg.SaveTempFile(fn))
      return Fail(kFileError, "cannot write " + Shown(file_) +
                                  (tz37::FileExist(fn) ? " (left as it was)" : " (removed)"));
    if (!done) return Fail(kEscape, "interrupted with Escape: no entity was written");
    return kDone;
  }

 private:
  const char* name_;
  const char* usage_;
  size_t values_;
  fs::path file_;
};

}  // namespace tool

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return tool::Run(std::vector<tool::fs::path>(argv, argv + argc)); }
#else
int main(int argc, char** argv) { return tool::Run(std::vector<tool::fs::path>(argv, argv + argc)); }
#endif
