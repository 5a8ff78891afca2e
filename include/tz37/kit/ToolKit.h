#pragma once
/// @file
/// The tool kit: what every external tool for the host needs around the model. The
/// exchange file beside the program, strict numbers and layers from the user, whether the
/// selection can be sent back whole, refusing safely, the answer and the exit codes.
///
/// A layer of its own above the exchange library: the model knows nothing of the kit, and
/// what a send leaves out is the model's rule (zar::CanSend(), zar::CountLeftOut()), which
/// the kit takes over under its own names. Included as <tz37/kit/ToolKit.h>, or as
/// <tz37/exchange/ZarToolKit.h> as before; the kit is linked with tz37::exchange.
///
/// A tool of a few lines, for a host that starts it with no arguments:
/// @code
/// #include <tz37/exchange/ZarToolKit.h>
///
/// int main() {
///   const std::u16string fn = zar::kit::ExchangeFilePath();
///   TJGdata jg;
///   if (!jg.OpenTempFile(fn)) return zar::kit::Fail(zar::kit::kFileError, "no selection");
///   if (zar::kit::CountLeftOut(jg).total > 0)
///     return zar::kit::Refuse("part of the selection cannot be sent back");
///   jg.S_Init();
///   jg.SendMem(u"hd");
///   const bool done = jg.S_EntIfp([](int32_t) { return true; }, {.col = 3});
///   return zar::kit::SaveAnswer(jg, fn, done);
/// }
/// @endcode

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarOverrides.h>

/// The tool kit (@ref toolkit).
namespace zar::kit {

/// @addtogroup toolkit
/// @{

/// The exit codes of a tool. The host does not read them; they tell a script or a test
/// what happened. Whatever the code, the host reads the exchange file after the tool ends.
enum Exit : int {
  kDone = 0,          ///< The answer was written, or the file left as it was with nothing to change.
  kFileError = 1,     ///< The exchange file is missing, cannot be read, or the answer cannot be written.
  kBadArguments = 2,  ///< The command line makes no sense: nothing was read or written.
  kEscape = 3,        ///< Escape stopped the send: the answer holds no "hd" and no entity.
  kRefused = 4,       ///< Refuse(): the exchange file stays exactly as the host wrote it.
};

/// `ZAR_TEMP.TXT` in the folder of the running program, where the host writes the
/// selection, whatever the working folder.
///
/// On Windows the program's path comes from the system as UTF-16 (GetModuleFileNameW), so
/// that any folder name works; elsewhere from /proc/self/exe, decoded from UTF-8 as the
/// library's file functions encode paths. Empty when the program's path cannot be found.
std::u16string ExchangeFilePath();

/// The running program's file name without folder and extension ("move" for
/// C:\\Tools\\move.exe): the name that Tell() puts before a message. Empty when unknown.
std::u16string ProgramName();

/// The number that `s` spells, or nothing: a strict, locale-independent reading of a
/// number from the user or a file.
///
/// Accepted is exactly what the reader takes for a number (tz37::ToFloat()), with no space
/// around it: at most one sign, decimal digits with at most one full stop among or around
/// them ("5.", ".5", "-0.5"), then optionally "E" or "e", a sign and digits ("1E15",
/// "9E-5", "1e+3"). So every number the host writes, and every number FloatStr() writes,
/// reads back. The full stop is the only decimal separator whatever the locale. Rejected:
/// the empty text, any space (" 1", "1 "), a comma ("1,5"), an exponent without digits
/// ("1e"), anything after the number ("12abc"), "nan", "inf", hexadecimal ("0x10", "$10"),
/// full-width digits, and a value that a double cannot hold: beyond about 1.8E308 ("1e999"),
/// or so small that it would read as 0 although it has a digit other than 0 ("1e-400").
/// The value is ToFloat()'s, correctly rounded; "-0" gives -0.0.
std::optional<double> ParseNumber(std::u16string_view s);
/// As ParseNumber(std::u16string_view), on ASCII text (a `char` argument); any byte outside
/// ASCII makes it no number.
std::optional<double> ParseNumber(std::string_view s);

/// A layer: its group and the layer in that group, each 0 to 15.
struct Layer {
  int32_t group = 0;  ///< Layer group, 0..15.
  int32_t layer = 0;  ///< Layer within the group, 0..15.
  /// Same group and layer.
  friend bool operator==(const Layer&, const Layer&) = default;
};

/// The layer that `s` names in the form "G-L": the group, "-", the layer, each one
/// hexadecimal digit as the host numbers them ("0-3", "2-A"; "2-a" as well). Nothing for
/// any other text ("1", "10-0", "1-G", "1_3", " 0-3").
std::optional<Layer> ParseLayer(std::u16string_view s);
/// As ParseLayer(std::u16string_view), on ASCII text.
std::optional<Layer> ParseLayer(std::string_view s);
/// "G-L" with capital hexadecimal digits ("2-A"), the form ParseLayer() reads; for a group
/// or layer outside 0..15 "?" in its place.
std::u16string FormatLayer(const Layer& l);

/// The model's rules of what a send leaves out, taken by the kit as they stand:
/// zar::CanSend(), zar::LeftOut and zar::CountLeftOut() (ZarEntities.h).
using zar::CanSend;
using zar::CountLeftOut;
using zar::LeftOut;

/// Tells the user `message` (UTF-8): on standard error as one line "NAME: message", NAME
/// being ProgramName(), where someone sees it; in a message box with the title NAME on
/// Windows when no one would (a program without a console, or with a console of its own,
/// as when the host starts it). Returns when the user has closed the box.
void Tell(std::string_view message);
/// As Tell(std::string_view), with UTF-16 text.
void Tell(std::u16string_view message);

/// Tell()s `message` and returns `code`: `return zar::kit::Fail(zar::kit::kFileError, "...");`.
int Fail(int code, std::string_view message);
/// As Fail(int, std::string_view), with UTF-16 text.
int Fail(int code, std::u16string_view message);

/// Refuses the job safely: tells the user `message` (Tell()) and returns kRefused, for the
/// tool to return from main.
///
/// Refuse before anything is written over the exchange file, that is before SaveAnswer()
/// (or SaveTempFile()): the file then stays byte for byte as the host wrote it, exactly as
/// after Cancel in tz37, and the host changes nothing. A tool refuses when it would
/// otherwise lose entities: when the selection holds block insertions or entities that
/// CanSend() says the sends leave out, and its answer begins with "hd".
int Refuse(std::string_view message);
/// As Refuse(std::string_view), with UTF-16 text.
int Refuse(std::u16string_view message);

/// Writes the answer: jg's output buffer over the exchange file `fn` (SaveTempFile()).
///
/// The one place where a tool's answer goes to the file. Returns kDone; kFileError after a
/// failed save, told to the user ("cannot write ...", SaveTempFile() removes the file where
/// it can, so that the host finds no stale records); kEscape when the save worked but
/// `completed` is false, told as an interruption: pass what S_EntIf() or S_EntIfp()
/// returned, which is false after Escape emptied the buffer.
int SaveAnswer(TJGdata& jg, const std::u16string& fn, bool completed = true);

/// UTF-8 of `s`, for messages.
std::string Utf8(std::u16string_view s);

/// The command line as UTF-16 strings, the program first: `argv` decoded from UTF-8
/// (outside Windows) or from the ANSI code page (Windows).
std::vector<std::u16string> Args(int argc, char** argv);
#ifdef _WIN32
/// The command line of `wmain` as UTF-16 strings, the program first, as given.
std::vector<std::u16string> Args(int argc, wchar_t** argv);
#endif

/// A tool that replaces the selection, with the command-line handling of the examples:
/// `NAME VALUE... [FILE]`, FILE being ExchangeFilePath() when not given.
///
/// Each step returns -1 to go on, or the exit code to return from main at once:
/// @code
/// zar::kit::Tool t("delete-texts [FILE]", 0);
/// std::vector<std::u16string> values;
/// if (const int exit = t.Arguments(args, values); exit >= 0) return exit;
/// TJGdata jg;
/// if (const int exit = t.Read(jg); exit >= 0) return exit;
/// if (const int exit = t.RefuseBlocks(jg); exit >= 0) return exit;
/// return t.Replace(jg, [&](int32_t i) { return !zar::EntityAt<zar::EntKind::Text>(jg, i); });
/// @endcode
class Tool {
 public:
  /// @param usage the line after "usage: ", shown for --help and wrong arguments.
  /// @param values the number of values before FILE.
  Tool(std::string usage, size_t values) : usage_(std::move(usage)), values_(values) {}

  /// Takes the values and FILE from the command line `args` (program first, see Args()).
  /// The values come first whatever they begin with, so "-0.5" is a value; a FILE that
  /// begins with "-" is taken for an unknown option. "--help" or "-h" alone prints the
  /// usage on standard output and returns kDone; a wrong count of arguments returns
  /// kBadArguments.
  /// @param args the command line.
  /// @param values receives the values, in order.
  /// @return -1 to go on, else the exit code.
  int Arguments(const std::vector<std::u16string>& args, std::vector<std::u16string>& values);

  /// The exchange file: FILE, or ExchangeFilePath().
  const std::u16string& File() const { return file_; }

  /// Reads File() into `jg`: kFileError, told, when it is missing or cannot be read. The
  /// host never starts a tool without one; from a command line it is a mistake.
  ///
  /// Then, unless AcceptAnyFile() was called, it refuses (Refuse(), kRefused, the file left
  /// as it was, the message naming it) a file that does not look like one the host wrote
  /// (zar::LooksLikeExchangeFile(): a README or any other plain text), and a file whose text
  /// ends at a zero character before its end (TJGdata::LastRead()): a damaged file, whose
  /// answer would make the host delete the entities that were never read.
  /// @param jg an empty model.
  /// @return -1 to go on, else the exit code.
  int Read(TJGdata& jg) const;

  /// Lets Read() take any text file, exchange file or not, damaged or not, as
  /// TJGdata::OpenTempFile() reads it: for a tool that reads files of its own making, or
  /// one that looks at TJGdata::LastRead() itself. Call it before Read().
  /// @param any true to take any file; false (the default) to refuse what Read() refuses.
  void AcceptAnyFile(bool any = true) { anyFile_ = any; }

  /// Refuse()s when the selection holds block insertions, which no send gives back: after
  /// "hd" what becomes of them lies with the host.
  /// @param jg the model read.
  /// @return -1 to go on, else kRefused.
  int RefuseBlocks(const TJGdata& jg) const;

  /// Refuse()s when a send of the entries that `keep` chooses would leave any out: block
  /// insertions and degenerate entities (CountLeftOut()). For a tool that must not lose
  /// anything: after "hd" a degenerate entity is gone like a block insertion.
  /// @param jg the model read.
  /// @param keep the entries the tool will send; empty for all.
  /// @return -1 to go on, else kRefused.
  int RefuseLeftOut(const TJGdata& jg, const std::function<bool(int32_t i)>& keep = {}) const;

  /// Replaces the selection: S_Init(), "hd", the entries that `keep` chooses as
  /// S_EntIfp() sends them with `over`, then SaveAnswer() over File(). The answer is
  /// streamed to File() (TJGdata::StreamTempFile()) as it is made.
  /// @param jg the model read.
  /// @param keep true for an entry to send again.
  /// @param over what replaces the stored attributes.
  /// @return the exit code: kDone, kFileError or kEscape.
  int Replace(TJGdata& jg, const std::function<bool(int32_t i)>& keep,
              const Overrides& over = {}) const;

 private:
  std::string usage_;
  size_t values_;
  std::u16string file_;
  bool anyFile_ = false;
};

/// @}

}  // namespace zar::kit
