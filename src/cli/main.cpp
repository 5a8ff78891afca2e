// tz37-cli: an exchange file or an answer seen, checked and drawn without the host.
//   info FILE                     encoding, header values, counts per kind and per layer
//   check FILE                    the findings, one a line; exit 0 none, 1 errors, 2 unreadable
//   draw FILE [--answer ANSWER] [--side-by-side] [--width N] [--sheet] -o OUT.svg|.png
//   diff SELECTION ANSWER         what the host will do with the selection
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tz37/exchange/ZarAnswer.h>
#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/util/MyFunc.h>
#include <tz37/version.h>
#include "platform/Console.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

using namespace tz37;

namespace {

// Process exit codes. kBad also covers wrong usage, an output that cannot be written and an
// exception caught in main.
constexpr int kOk = 0, kFound = 1, kBad = 2;

// A file this large shows its progress even when stderr is no terminal.
constexpr uintmax_t kLargeFile = 16u << 20;

std::string U8(std::u16string_view s) {
  std::string out;
  platform::EncodeUtf8(s, out);
  return out;
}

// Results go to stdout and messages to stderr, so redirected output holds results only. Writing by
// length also passes on embedded null characters.
void Out(const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); }
void Err(const std::string& s) { std::fwrite(s.data(), 1, s.size(), stderr); }

// Returns kBad so that a caller can write return Usage(...). An empty reason prints the usage text
// alone, as the help command does.
int Usage(const std::string& why) {
  if (!why.empty()) Err("tz37-cli: " + why + "\n");
  Err("usage:\n"
      "  tz37-cli info FILE\n"
      "  tz37-cli check FILE\n"
      "  tz37-cli draw FILE [--answer ANSWER] [--side-by-side] [--width N] [--sheet] -o OUT.svg|OUT.png\n"
      "  tz37-cli diff SELECTION ANSWER\n"
      "  tz37-cli --version\n"
      "FILE is an exchange file as the host writes it or an answer as a tool writes it.\n"
      "check exits 0 when it finds no error, 1 when it finds one, 2 when it cannot read the file.\n");
  return kBad;
}

// The error_code overload does not throw; a file whose size cannot be had counts as 0 bytes, and
// Load reports the actual trouble later.
uintmax_t SizeOf(const std::u16string& path) {
  std::error_code ec;
  const uintmax_t n = std::filesystem::file_size(std::filesystem::path(path), ec);
  return ec ? 0 : n;
}

// Silent only when stderr is no terminal and the file is below kLargeFile. The size is rounded up
// to whole KB, so 1 byte shows as 1 and 1025 bytes as 2.
void Progress(const std::u16string& path, const char* what) {
  const uintmax_t size = SizeOf(path);
  if (!platform::StderrIsTerminal() && size < kLargeFile) return;
  Err(std::string("tz37-cli: ") + what + " " + U8(path) + " (" +
      std::to_string((size + 1023) / 1024) + " KB) ...\n");
}

// The file's bytes, or a message and false.
bool Load(const std::u16string& path, std::string& bytes) {
  // Tested apart from the read so that a missing file gets its own message; a directory passes
  // here and is refused by the next test.
  if (!platform::PathExists(path)) {
    Err("tz37-cli: cannot read " + U8(path) + ": no such file\n");
    return false;
  }
  if (!platform::IsRegularFile(path) || !platform::ReadWholeFile(path, bytes)) {
    Err("tz37-cli: cannot read " + U8(path) + ": not a readable file\n");
    return false;
  }
  return true;
}

// Looks at the first bytes only; whatever has none of the three marks gets the last answer.
const char* EncodingOf(std::string_view b) {
  if (b.starts_with("\xEF\xBB\xBF")) return "UTF-8 with byte-order mark";
  if (b.starts_with("\xFF\xFE")) return "UTF-16 little-endian";
  if (b.starts_with("\xFE\xFF")) return "UTF-16 big-endian";
  return "ANSI code page (932 on a Japanese system), no byte-order mark";
}

// A model of the file: the exchange file as the reader reads it, or the answer read back.
struct Loaded {
  TJGdata jg;
  // Tells which reader filled jg; info is filled only when this is false.
  bool exchange = false;
  zar::AnswerInfo info;
  // Kept after the read because Info names the encoding from them, and Info and Diff run the
  // checker over them.
  std::string bytes;
};

// Picks the reader by content, not by file name. The header is the selection's model and matters
// only for an answer; an exchange file ignores it. On false a message has already been printed, so
// callers just return kBad.
bool LoadModel(const std::u16string& path, Loaded& m, const TJGdata* header = nullptr) {
  Progress(path, "reading");
  if (!Load(path, m.bytes)) return false;
  m.exchange = zar::IsExchangeFile(m.bytes);
  if (m.exchange) {
    // The reader takes a path, so an exchange file is opened a second time here; the bytes already
    // loaded served to recognise it.
    if (!m.jg.OpenTempFile(path)) {
      Err("tz37-cli: cannot read " + U8(path) + "\n");
      return false;
    }
  } else {
    // Gives back details rather than success or failure, so bytes that are no exchange file count
    // as an answer and the load succeeds.
    m.info = zar::ReadAnswerBytes(m.jg, m.bytes, header);
  }
  return true;
}

// One digit from the low four bits: 10 gives A, and 16 wraps round to 0.
std::string Hex(int32_t v) { return U8(std::u16string(1, u"0123456789ABCDEF"[v & 15])); }

int Info(const std::u16string& path) {
  Loaded m;
  if (!LoadModel(path, m)) return kBad;
  const TJGdata& j = m.jg;
  Out("file: " + U8(path) + "\n");
  Out(std::string("kind: ") + (m.exchange ? "exchange file (as the host writes it)" : "answer (host commands)") + "\n");
  Out(std::string("encoding: ") + EncodingOf(m.bytes) + "\n");
  if (m.exchange) {
    Out("drawing file: " + U8(j.ZumenFile) + "\n");
    Out("sheet: " + U8(FloatStr(j.ZumenXsize)) + " x " + U8(FloatStr(j.ZumenYsize)) + "\n");
    Out("hk: " + U8(FloatStr(j.Jikukaku)) + "\n");
    Out(std::string("bz (sizes on the sheet): ") + (j.Zusun ? "yes" : "no") + "\n");
    Out("area: " + U8(FloatStr(j.AreaX1)) + " " + U8(FloatStr(j.AreaY1)) + " " +
        U8(FloatStr(j.AreaX2)) + " " + U8(FloatStr(j.AreaY2)) + "\n");
    Out("current: layer group " + Hex(j.CurLGrp) + ", layer " + Hex(j.CurLay) + ", colour " +
        std::to_string(j.CurCol) + ", line type " + std::to_string(j.CurLtp) + ", width " +
        std::to_string(j.CurWid) + ", text kind " + std::to_string(j.CurMjs) + ", font " +
        U8(j.CurFont) + "\n");
    std::string scales = "layer group scales:";
    for (double s : j.LGrpScale) scales += " " + U8(FloatStr(s));
    Out(scales + "\n");
    std::string kinds = "text kinds (w h spacing colour):";
    for (size_t k = 1; k <= 10; ++k)
      kinds += " " + std::to_string(k) + "=" + U8(FloatStr(j.Mojisyu[k].MjsW)) + "/" +
               U8(FloatStr(j.Mojisyu[k].MjsH)) + "/" + U8(FloatStr(j.Mojisyu[k].MjsD)) + "/" +
               std::to_string(j.Mojisyu[k].MjsC);
    Out(kinds + "\n");
    Out("indicated points: " + std::to_string(j.IPointN) + "\n");
  } else {
    Out(std::string("\"hd\" (replaces the selection): ") + (m.info.replaces ? "yes" : "no") + "\n");
    if (m.info.nothing) Out("\"hq\" (changes nothing): yes\n");
    Out(std::string("bz: ") + (j.Zusun ? "yes" : "no") + "\n");
    Out("layer left current: group " + Hex(j.CurLGrp) + ", layer " + Hex(j.CurLay) + "\n");
  }
  // Only reading an answer yields a line count; for an exchange file the checker goes over the
  // bytes once more to get it.
  Out("lines: " + std::to_string(m.exchange ? zar::CheckBytes(m.bytes).lines : m.info.lines) + "\n");
  Out("entities: " + std::to_string(j.EntN) + "\n");
  std::map<int32_t, int32_t> kinds;
  std::map<int32_t, int32_t> layers;
  for (int32_t i = 0; i < j.EntN; ++i) {
    ++kinds[j.EntNo[static_cast<size_t>(i)].yn];
    // Group and layer are packed into one key, so group 2, layer 10 becomes 42 and is printed
    // below as 2-A. The ordered map then lists the layers by group first.
    zar::VisitEntity(j, i, [&](const auto& r) { ++layers[r.att.LGrp * 16 + r.att.Lay]; });
  }
  for (const auto& [k, n] : kinds)
    Out("  " + std::string(zar::KindName(static_cast<zar::EntKind>(k))) + ": " + std::to_string(n) + "\n");
  Out("per layer (group-layer):\n");
  for (const auto& [l, n] : layers) {
    std::string name;
    // The name table is indexed only for keys of 16 groups of 16 layers; a key outside that range
    // is still printed, without a name.
    if (l >= 0 && l < 256 && !j.LayName[static_cast<size_t>(l)].empty())
      name = " " + U8(j.LayName[static_cast<size_t>(l)]);
    Out("  " + Hex(l / 16) + "-" + Hex(l % 16) + name + ": " + std::to_string(n) + "\n");
  }
  return kOk;
}

// Works on the raw bytes and builds no model. Findings go to stdout and the closing summary to
// stderr, so a script can read the findings alone.
int Check(const std::u16string& path) {
  std::string bytes;
  Progress(path, "checking");
  if (!Load(path, bytes)) return kBad;
  const zar::CheckReport r = zar::CheckBytes(bytes);
  for (const zar::Finding& f : r.findings) {
    // The source text is added only for a finding with a line number above 0.
    Out(std::to_string(f.line) + (f.severity == zar::Severity::Error ? ": error: " : ": warning: ") +
        U8(f.message) + (f.line > 0 ? " | " + U8(f.text) : std::string()) + "\n");
  }
  std::string tail = "tz37-cli: " + U8(path) + ": " +
                     (r.exchangeFile ? "exchange file" : "answer") + ", " +
                     std::to_string(r.lines) + " lines, " + std::to_string(r.errors) +
                     " errors, " + std::to_string(r.warnings) + " warnings";
  if (r.exchangeFile) {
    tail += "; header records:";
    for (const auto& h : r.headerRecords) tail += " " + U8(h);
    if (r.headerRecords.empty()) tail += " none";
    tail += "; lines the reader passes over: " + std::to_string(r.passedOver);
  }
  Err(tail + "\n");
  // Warnings alone still give exit code 0.
  return r.errors > 0 ? kFound : kOk;
}

bool EndsWith(std::u16string_view s, std::u16string_view tail) {
  if (s.size() < tail.size()) return false;
  for (size_t k = 0; k < tail.size(); ++k) {
    char16_t a = s[s.size() - tail.size() + k], b = tail[k];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

// Settles all the options before it reads or writes a file, so a wrong command line costs no
// reading and leaves no output behind.
int Draw(const std::vector<std::u16string>& args) {
  std::optional<std::u16string> file, answer, out;
  bool side = false;
  zar::SvgOptions opt;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::u16string& a = args[k];
    // Takes the next argument as it stands and moves k past it, so that the loop does not see it
    // again as an option or a FILE. False means the command line ended first.
    auto value = [&](std::optional<std::u16string>& to) {
      if (k + 1 >= args.size()) return false;
      to = args[++k];
      return true;
    };
    if (a == u"--answer") {
      if (!value(answer)) return Usage("--answer needs a file");
    } else if (a == u"-o" || a == u"--output") {
      if (!value(out)) return Usage("-o needs a file");
    } else if (a == u"--side-by-side") {
      side = true;
    } else if (a == u"--sheet") {
      opt.sheetFrame = true;
    } else if (a == u"--width") {
      std::optional<std::u16string> w;
      if (!value(w)) return Usage("--width needs a number of pixels");
      opt.width = ToInt(*w);
      // Both limits are allowed, so 50 and 20000 pass while 49 and 20001 are refused.
      if (opt.width < 50 || opt.width > 20000) return Usage("--width takes 50 to 20000 pixels");
    } else if (!a.empty() && a[0] == u'-') {
      // Any other argument with a leading dash ends up here, so a file named -a.txt has to be
      // given as ./-a.txt.
      return Usage("unknown option " + U8(a));
    } else if (!file) {
      file = a;
    } else {
      return Usage("one FILE only: " + U8(a));
    }
  }
  if (!file) return Usage("draw needs a FILE");
  if (!out) return Usage("draw needs -o OUT.svg or -o OUT.png");
  const bool png = EndsWith(*out, u".png");
  if (!png && !EndsWith(*out, u".svg")) return Usage("-o takes a name ending in .svg or .png");
  // Can only be tested after the loop, because the two options may come in either order.
  if (side && !answer) return Usage("--side-by-side needs --answer");

  Loaded sel;
  if (!LoadModel(*file, sel)) return kBad;
  std::string svg;
  if (answer) {
    Loaded ans;
    // The selection has to be loaded first, since its model serves as the header for reading the
    // answer.
    if (!LoadModel(*answer, ans, &sel.jg)) return kBad;
    if (ans.exchange) {
      Err("tz37-cli: " + U8(*answer) + " is an exchange file, not an answer\n");
      return kBad;
    }
    svg = zar::DrawAnswerSvg(sel.jg, ans.jg, ans.info, side, opt);
  } else {
    svg = zar::DrawSvg(sel.jg, opt);
  }
  if (!png) {
    if (!platform::WriteFileAtomic(*out, svg)) {
      Err("tz37-cli: cannot write " + U8(*out) + "\n");
      return kBad;
    }
    return kOk;
  }
  // The picture comes from rsvg-convert, a well-kept renderer (Debian: librsvg2-bin).
  const std::u16string tmp = *out + u".tz37-cli.svg";
  // The converter reads a file, so the SVG is first written beside the output: a.png goes through
  // a.png.tz37-cli.svg.
  if (!platform::WriteFileAtomic(tmp, svg)) {
    Err("tz37-cli: cannot write " + U8(tmp) + "\n");
    return kBad;
  }
  // The white background is asked for because a PNG would otherwise stay transparent where nothing
  // is drawn.
  const int rc = platform::RunProgram({u"rsvg-convert", u"-b", u"white", u"-o", *out, tmp});
  // Removed before the result is looked at, so the temporary file goes on failure as well as on
  // success.
  platform::RemoveFile(tmp);
  // -1 is taken to mean that the program could not be started; other nonzero values are reported
  // as its own exit code.
  if (rc == -1) {
    Err("tz37-cli: cannot make a PNG: rsvg-convert is not installed (Debian: apt-get install "
        "librsvg2-bin); write OUT.svg instead\n");
    return kBad;
  }
  if (rc != 0) {
    Err("tz37-cli: rsvg-convert failed (exit " + std::to_string(rc) + ") for " + U8(*out) + "\n");
    return kBad;
  }
  return kOk;
}

// Reads the selection first and the answer against it, as Draw does, then prints the summary of
// the two models.
int Diff(const std::u16string& selection, const std::u16string& answer) {
  Loaded sel;
  if (!LoadModel(selection, sel)) return kBad;
  Loaded ans;
  if (!LoadModel(answer, ans, &sel.jg)) return kBad;
  if (ans.exchange) {
    Err("tz37-cli: " + U8(answer) + " is an exchange file, not an answer\n");
    return kBad;
  }
  const zar::AnswerSummary s = zar::Summarize(sel.jg, ans.jg, ans.info);
  for (const auto& l : zar::SummaryLines(s)) Out(U8(l) + "\n");
  // The summary comes from the models, so errors in the answer's text need this separate pass.
  // They are only mentioned on stderr and do not change the exit code.
  const zar::CheckReport r = zar::CheckBytes(ans.bytes);
  if (r.errors > 0)
    Err("tz37-cli: the answer has " + std::to_string(r.errors) +
        " errors the host would misread; see tz37-cli check\n");
  return kOk;
}

// Expects the arguments without the program name. Each command's argument count is tested before
// a[1] or a[2] is touched.
int Run(const std::vector<std::u16string>& a) {
  platform::UseUtf8Console();
  if (a.empty()) return Usage("no command");
  const std::u16string& cmd = a[0];
  if (cmd == u"--version" || cmd == u"version") {
    Out(std::string("tz37-cli ") + TZ37_VERSION_STRING + "\n");
    return kOk;
  }
  if (cmd == u"--help" || cmd == u"-h" || cmd == u"help") {
    // The kBad that Usage returns is dropped, because asking for help is no error.
    Usage("");
    return kOk;
  }
  if (cmd == u"info") return a.size() == 2 ? Info(a[1]) : Usage("info takes one FILE");
  if (cmd == u"check") return a.size() == 2 ? Check(a[1]) : Usage("check takes one FILE");
  if (cmd == u"diff") return a.size() == 3 ? Diff(a[1], a[2]) : Usage("diff takes SELECTION and ANSWER");
  // Draw gets what follows the command name, and unlike the other commands it checks the number of
  // arguments itself.
  if (cmd == u"draw") return Draw(std::vector<std::u16string>(a.begin() + 1, a.end()));
  return Usage("unknown command " + U8(cmd));
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> a;
  for (int k = 1; k < argc; ++k)
    a.emplace_back(reinterpret_cast<const char16_t*>(argv[k]));
  try {
    return Run(a);
  } catch (...) {
    // An exception from any command ends here with a message and exit code 2 instead of
    // terminating the process.
    Err("tz37-cli: out of memory or an internal failure\n");
    return kBad;
  }
}
#else
// Arguments arrive as bytes here and are decoded from UTF-8, so that Run gets UTF-16 on either
// platform.
int main(int argc, char** argv) {
  std::vector<std::u16string> a;
  for (int k = 1; k < argc; ++k) {
    std::u16string s;
    platform::DecodeUtf8(argv[k], s);
    a.push_back(s);
  }
  try {
    return Run(a);
  } catch (...) {
    Err("tz37-cli: out of memory or an internal failure\n");
    return kBad;
  }
}
#endif
