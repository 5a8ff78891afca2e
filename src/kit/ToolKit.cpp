// The tool kit: the exchange file beside the program, strict numbers and layers, telling
// the user, the arguments, and the answer with its exit codes. A layer above the exchange
// library: the model knows nothing of it.
#include <tz37/kit/ToolKit.h>

#include <cstdio>
#include <type_traits>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/util/MyFunc.h>
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Notice.h"

namespace zar::kit {

namespace {

// Where the program's own name ends and its folder begins.
#ifdef _WIN32
constexpr std::u16string_view kPathDelims = u"\\/:";
#else
constexpr std::u16string_view kPathDelims = u"/";
#endif

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Gives -1 for anything but a hex digit, which ParseLayer tests for; both cases are taken, so "b"
// and "B" are 11.
int32_t HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// One unit for each byte, with the byte's own value, so the result is the real text only when
// `ascii` comes back true; the callers drop it otherwise.
std::u16string Widen(std::string_view s, bool& ascii) {
  std::u16string w;
  w.reserve(s.size());
  ascii = true;
  for (const char c : s) {
    if (static_cast<unsigned char>(c) > 0x7F) ascii = false;
    // Going through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    w += static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  return w;
}

}  // namespace

// The cut keeps the delimiter, so "/opt/t/tool" gives "/opt/t/ZAR_TEMP.TXT". An unknown program
// path, or one without a folder, gives an empty string.
std::u16string ExchangeFilePath() {
  const std::u16string exe = platform::ExecutablePath();
  const auto sep = exe.find_last_of(kPathDelims);
  if (exe.empty() || sep == std::u16string::npos) return std::u16string();
  return exe.substr(0, sep + 1) + u"ZAR_TEMP.TXT";
}

std::u16string ProgramName() {
  const std::u16string exe = platform::ExecutablePath();
  const auto sep = exe.find_last_of(kPathDelims);
  std::u16string name = sep == std::u16string::npos ? exe : exe.substr(sep + 1);
  // Only the last extension goes ("a.b.exe" becomes "a.b"), and a name whose only dot comes first
  // stays whole.
  const auto dot = name.rfind(u'.');
  if (dot != std::u16string::npos && dot > 0) name.resize(dot);
  return name;
}

// The whole text must be one number: an empty string, a lone sign or point, or anything left over
// gives nullopt. "5." and ".5" both pass, since one digit on either side of the point is enough.
std::optional<double> ParseNumber(std::u16string_view s) {
  // ToFloat's grammar without its leading spaces; ToFloat then gives the value.
  const size_t n = s.size();
  size_t i = 0;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
  bool digits = false, nonzero = false, point = false;
  // A second point ends the loop, so "1.2.3" stops at its fourth character and fails the length
  // test below.
  for (; i < n && (IsDigit(s[i]) || (s[i] == u'.' && !point)); ++i) {
    if (s[i] == u'.') {
      point = true;
    } else {
      digits = true;
      // Looks at the digits before the exponent only: "0e5" is a true zero, while "1e-999" has a
      // nonzero digit and is refused when its value comes out as 0.
      nonzero = nonzero || s[i] != u'0';
    }
  }
  if (!digits) return std::nullopt;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    // An exponent mark needs a digit after it, so "1e" and "1e+" are refused rather than read as
    // 1.
    if (i >= n || !IsDigit(s[i])) return std::nullopt;
    while (i < n && IsDigit(s[i])) ++i;
  }
  if (i != n) return std::nullopt;
  const double v = tz37::ToFloat(s);
  // ToFloat gives 0 for a value beyond a double and for one that underflows to zero.
  if (v == 0 && nonzero) return std::nullopt;
  return v;
}

std::optional<double> ParseNumber(std::string_view s) {
  bool ascii = false;
  const std::u16string w = Widen(s, ascii);
  return ascii ? ParseNumber(std::u16string_view(w)) : std::nullopt;
}

// Exactly three characters, group first: "A-3" is group 10, layer 3.
std::optional<Layer> ParseLayer(std::u16string_view s) {
  if (s.size() != 3 || s[1] != u'-') return std::nullopt;
  const Layer l{HexDigit(s[0]), HexDigit(s[2])};
  if (l.group < 0 || l.layer < 0) return std::nullopt;
  return l;
}

std::optional<Layer> ParseLayer(std::string_view s) {
  bool ascii = false;
  const std::u16string w = Widen(s, ascii);
  return ascii ? ParseLayer(std::u16string_view(w)) : std::nullopt;
}

// The reverse of ParseLayer for 0 to 15. A value outside that range shows as "?", which ParseLayer
// will not read back.
std::u16string FormatLayer(const Layer& l) {
  constexpr std::u16string_view kHex = u"0123456789ABCDEF";
  auto digit = [&](int32_t v) { return v >= 0 && v <= 15 ? kHex[static_cast<size_t>(v)] : u'?'; };
  return {digit(l.group), u'-', digit(l.layer)};
}

// The program's name goes in front of the message on standard error, but is handed over separately
// for a notice.
void Tell(std::u16string_view message) {
  const std::u16string name = ProgramName();
  if (platform::StandardErrorSeen()) {
    std::u16string line = name.empty() ? std::u16string(message) : name + u": " + std::u16string(message);
    line += u'\n';
    platform::WriteStandardError(Utf8(line));
  } else {
    platform::ShowNotice(name, std::u16string(message));
  }
}

// Takes UTF-8; broken sequences show as U+FFFD instead of losing the message.
void Tell(std::string_view message) {
  std::u16string w;
  platform::DecodeUtf8(message, w);
  Tell(std::u16string_view(w));
}

// Hands the code back unchanged, so a caller can tell the user and return in one statement.
int Fail(int code, std::string_view message) {
  Tell(message);
  return code;
}

int Fail(int code, std::u16string_view message) {
  Tell(message);
  return code;
}

int Refuse(std::string_view message) { return Fail(kRefused, message); }

int Refuse(std::u16string_view message) { return Fail(kRefused, message); }

int SaveAnswer(TJGdata& jg, const std::u16string& fn, bool completed) {
  // The answer is written here and nowhere else.
  if (!jg.SaveTempFile(fn))
    return Fail(kFileError,
                "cannot write " + Utf8(fn) + " (" + platform::LastSaveFailureNote() + ")");
  // Tested after the save, so an interrupted answer is still committed, and a failed save takes
  // precedence over the interruption.
  if (!completed) return Fail(kEscape, "interrupted with Escape: no entity was written");
  return kDone;
}

std::string Utf8(std::u16string_view s) {
  std::string out;
  platform::EncodeUtf8(s, out);
  return out;
}

// The program's own name stays as entry 0; Tool::Arguments counts on that.
std::vector<std::u16string> Args(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int k = 0; k < argc; ++k) {
    std::u16string a;
#ifdef _WIN32
    platform::DecodeAnsi(argv[k], a);
#else
    platform::DecodeUtf8(argv[k], a);
#endif
    args.push_back(std::move(a));
  }
  return args;
}

#ifdef _WIN32
std::vector<std::u16string> Args(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int k = 0; k < argc; ++k) {
    const std::wstring_view a(argv[k]);
    // A wchar_t is one UTF-16 unit on Windows, so the units are copied without decoding.
    args.emplace_back(a.begin(), a.end());
  }
  return args;
}
#endif

// --- Tool -------------------------------------------------------------------------------

int Tool::Arguments(const std::vector<std::u16string>& args, std::vector<std::u16string>& values) {
  // Help is recognised only as the sole argument. As in Tool's other steps, -1 means carry on, and
  // any other result is the exit code to end with.
  if (args.size() == 2 && (args[1] == u"--help" || args[1] == u"-h")) {
    std::printf("usage: %s\n", usage_.c_str());
    return kDone;
  }
  // The program's name adds one and the file is optional: with two values, three or four entries
  // are accepted.
  if (args.size() < values_ + 1 || args.size() > values_ + 2)
    return Fail(kBadArguments, "usage: " + usage_);
  for (size_t i = 1; i <= values_; ++i) values.push_back(args[i]);
  if (args.size() == values_ + 2) {
    file_ = args.back();
    // Only the file is checked for a leading "-"; a value may begin with one, as "-5" does.
    if (!file_.empty() && file_[0] == u'-')
      return Fail(kBadArguments, "unknown option '" + Utf8(file_) + "' (usage: " + usage_ + ")");
  } else {
    file_ = ExchangeFilePath();
  }
  return -1;
}

int Tool::Read(TJGdata& jg) const {
  if (!tz37::FileExist(file_)) return Fail(kFileError, "cannot read " + Utf8(file_) + ": no such file");
  if (!jg.OpenTempFile(file_)) return Fail(kFileError, "cannot read " + Utf8(file_));
  // With anyFile_ set, a file that opens is enough, and neither the cut nor the header is looked
  // at.
  if (anyFile_) return -1;
  const ReadReport& read = jg.LastRead();
  if (read.cut)
    return Refuse(Utf8(file_) + " is damaged: its text ends at a zero byte after line " +
                  std::to_string(read.lines) + ", so the rest of the selection was not read; " +
                  "it is left as it was");
  if (!LooksLikeExchangeFile(read))
    return Refuse(Utf8(file_) + " is no exchange file written by the host (no header, " +
                  std::to_string(read.skipped) + " line(s) that are no record): it is left as it was");
  return -1;
}

// Counts block insertions in the whole model; RefuseLeftOut is the one that takes `keep` into
// account.
int Tool::RefuseBlocks(const TJGdata& jg) const {
  if (jg.EntBlkN == 0) return -1;
  return Refuse("the selection holds " + std::to_string(jg.EntBlkN) +
                " block insertion(s), which cannot be sent back: " + Utf8(file_) + " is left as it was");
}

int Tool::RefuseLeftOut(const TJGdata& jg, const std::function<bool(int32_t i)>& keep) const {
  const LeftOut c = CountLeftOut(jg, keep);
  if (c.total == 0) return -1;
  return Refuse("the selection holds " + std::to_string(c.total) +
                " entities that cannot be sent back (" + std::to_string(c.blocks) +
                " block insertion(s), " + std::to_string(c.degenerateTotal + c.unnamed) +
                " that cannot be drawn): " + Utf8(file_) + " is left as it was");
}

// S_Init comes first so that the entities are written from the writer's starting state. Lines sent
// before this call are kept and precede the "hd".
int Tool::Replace(TJGdata& jg, const std::function<bool(int32_t i)>& keep, const Overrides& over) const {
  jg.S_Init();
  // Straight to the file, a piece at a time: a large selection is never held as lines.
  jg.StreamTempFile(file_);
  // The result above is ignored on purpose: if no stream could be begun, SendMem collects the
  // lines in t_Mem and SaveTempFile writes them from there.
  jg.SendMem(u"hd");
  const bool done = jg.S_EntIfp(keep, over);
  return SaveAnswer(jg, file_, done);
}

}  // namespace zar::kit
