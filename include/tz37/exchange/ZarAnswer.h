#pragma once
/// @file
/// The answer seen without the host: the command stream that a tool writes over the
/// exchange file read back into a model, checked line by line against the command syntax,
/// and drawn as SVG.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TJGdata;

namespace zar {

/// @addtogroup answer
/// @{

/// What an answer said besides its entities.
struct AnswerInfo {
  bool read = false;       ///< The file was found and read.
  bool replaces = false;   ///< It holds "hd": its entities replace the selection.
  bool nothing = false;    ///< It is "hq": the host changes nothing.
  int32_t lines = 0;       ///< Its number of lines.
};

/// Reads an answer into `jg`, which is emptied first (DataInit()): every entity command
/// becomes a record with the attributes in force when the host reads it, polylines ("pl" ...
/// "#") numbered 1, 2, 3, ... in answer order, a dimension from "msg", its line and its
/// "cs" text. The model's `CurLGrp` and `CurLay` become the layer group and layer that the
/// answer leaves current, `Zusun` tells whether it held "bz", `WidF` whether it set a width,
/// `MojiCode` whether it was UTF-8, so that sending the model again (S_Init(), "hd" when the
/// answer had it, S_EntAllp() with every override -1) gives the answer's bytes for an
/// answer that the library wrote.
///
/// An answer does not carry the host's text-kind table: a text of kind 1..10 takes its size
/// and colour from `header`'s `Mojisyu` (the selection the answer was made for) when given,
/// else from the defaults. `header` may be `jg` itself only when null.
/// @return false when the file cannot be read; `jg` is then empty.
bool ReadAnswer(TJGdata& jg, const std::u16string& path, AnswerInfo* info = nullptr,
                const TJGdata* header = nullptr);

/// As ReadAnswer(), on the file's bytes.
AnswerInfo ReadAnswerBytes(TJGdata& jg, std::string_view bytes, const TJGdata* header = nullptr);

/// How bad a finding of the check is.
enum class Severity : int32_t {
  Warning = 1,  ///< The host reads the line, but a tool probably did not mean it.
  Error = 2,    ///< The host would misread the line or the ones after it.
};

/// One finding of CheckBytes() or CheckFile().
struct Finding {
  int32_t line = 0;        ///< The line's number, counted from 1; 0 for the file as a whole.
  Severity severity = Severity::Error;  ///< An error, or a warning.
  std::u16string text;     ///< The line as it stands (control characters kept).
  std::u16string message;  ///< What is wrong, and what the host will do with it.
};

/// What the check found in a file.
struct CheckReport {
  /// The file was checked as an exchange file as the host writes it (header records, no
  /// "hd" or "hq"), not as an answer.
  bool exchangeFile = false;
  std::vector<Finding> findings;  ///< In line order.
  int32_t errors = 0;             ///< Findings of Severity::Error.
  int32_t warnings = 0;           ///< Findings of Severity::Warning.
  int32_t lines = 0;              ///< Lines of the file.
  /// An exchange file: the header records it holds ("file=", "hk", "hzs", ...), each once,
  /// in the order of their first line.
  std::vector<std::u16string> headerRecords;
  int32_t passedOver = 0;  ///< An exchange file: lines that the reader passes over.
};

/// Checks a file's bytes line by line: an answer against the command syntax (keywords,
/// number and type of values, ranges, numbers, "hd" and "hq", polylines, dimensions, "z"
/// lines, texts, byte-order mark and line ends), or, when the file is an exchange file as
/// the host writes it, what the reader passes over and which header records it holds.
CheckReport CheckBytes(std::string_view bytes);

/// The bytes are an exchange file as the host writes it, not an answer: they hold a header
/// record that only the host writes ("file=", "hk", "hs", "hzs", "hcw", "hch", "hcd", "hcc"
/// or "hrgb") and neither "hd" nor "hq". CheckBytes() judges a file so.
bool IsExchangeFile(std::string_view bytes);

/// CheckBytes() on a file; false when the file cannot be read.
bool CheckFile(const std::u16string& path, CheckReport& report);

/// What the host will do when it applies an answer to the selection.
struct AnswerSummary {
  bool replaces = false;     ///< The answer begins with "hd".
  bool nothing = false;      ///< The answer is "hq".
  int32_t selected = 0;      ///< Entities of the selection.
  int32_t deleted = 0;       ///< Selected entities that the host deletes ("hd": all).
  int32_t drawn = 0;         ///< Entities that the answer draws.
  int32_t unchanged = 0;     ///< Drawn entities that stand in the selection as they are.
  int32_t changed = 0;       ///< Drawn entities of the selection's geometry with other attributes.
  int32_t added = 0;         ///< Drawn entities whose geometry the selection does not hold.
  /// Attribute changes of the changed entities, one line each ("colour 2 -> 103: 5").
  std::vector<std::u16string> changes;
  int32_t lostBlocks = 0;      ///< "hd": selected block insertions, which no command draws.
  int32_t lostDegenerate = 0;  ///< "hd": selected entities that no command can draw.
  int32_t lostLeftOut = 0;     ///< "hd": other selected entities that the answer leaves out.
};

/// Compares an answer read by ReadAnswer() with the selection it answers.
AnswerSummary Summarize(const TJGdata& selection, const TJGdata& answer, const AnswerInfo& info);

/// The summary as lines of text for a person.
std::vector<std::u16string> SummaryLines(const AnswerSummary& s);

/// How DrawSvg() draws.
struct SvgOptions {
  int32_t width = 1200;      ///< The picture's width in pixels (one panel's, side by side).
  bool scaleBar = true;      ///< A scale bar at the bottom left, in the drawing's units.
  bool sheetFrame = false;   ///< The sheet (`ZumenXsize` by `ZumenYsize` from 0, 0) as a frame.
};

/// Draws the model's entities as an SVG document (UTF-8): one element per entity that a
/// command can draw, in entity order, each with `data-kind` (the kind's name) and `data-i`
/// (its index entry), its coordinates the host's own (a group turns the host's y axis up);
/// colours from the model's colour table ("hrgb") or the standard and SXF colours, line
/// types as dash patterns, texts with their size, direction, font and spacing. Block
/// insertions and degenerate entities, which no command draws, are left out.
std::string DrawSvg(const TJGdata& jg, const SvgOptions& options = {});

/// Draws an answer applied to the selection: after "hd" the answer's entities, without it
/// the selection and the answer's entities besides. With `sideBySide`, the selection on
/// the left and the result on the right at one scale, the selected entities that do not
/// come back drawn over in red dashes (`class="deleted"`).
std::string DrawAnswerSvg(const TJGdata& selection, const TJGdata& answer, const AnswerInfo& info,
                          bool sideBySide, const SvgOptions& options = {});

/// @}

}  // namespace zar
