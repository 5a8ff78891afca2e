#pragma once
/// @file
/// What a read of an exchange file passed over (TJGdata::LastRead()), and whether the
/// text looks like a file that the host wrote.

#include <cstdint>

namespace zar {

/// @addtogroup reading
/// @{

/// What the last read of a model met besides the records it applied: filled by every
/// TJGdata::OpenTempFile(), all zero and false before the first read and after DataInit().
struct ReadReport {
  /// Lines of text read, empty ones included (the lines before a zero character only).
  int32_t lines = 0;
  /// Lines that are no record the library knows and were passed over; empty lines and
  /// lines of spaces and tabs only are not counted.
  int32_t skipped = 0;
  /// The host's header records were present: a line whose first field is one of the
  /// header keywords "hk", "hs", "hzs", "hcw", "hch", "hcd", "hcc", "hn", "hrgb", or
  /// begins with "file=", whether or not it carried all its values.
  bool header = false;
  /// The text ended at a zero character (U+0000) before the end of the file: the reader
  /// stopped there, and whatever followed in the file, entities included, was not read.
  /// A file damaged so must not be answered with "hd": the host would delete the part of
  /// the selection that was never read.
  bool cut = false;
};

/// True when the read text looks like an exchange file that the host wrote, by this rule:
/// - a file with the host's header records is one (`header`), whatever else it holds:
///   records of a newer host that this library does not know, lines of odd spacing that
///   match no record, a header record that lacks a value;
/// - a file without them is one only when every non-empty line was a record
///   (`skipped` is 0): a file built by a tool, and an empty file or one of empty lines
///   only, which holds no entity to lose and opens as it always did.
///
/// Plain text such as a README is therefore none: it has no header records, and its
/// prose is lines that are no record, even where a line of four words would read as a
/// line entity. Whether the text was cut at a zero character (`cut`) is a separate
/// question: a cut file may look like an exchange file and still be damaged.
bool LooksLikeExchangeFile(const ReadReport& r);

/// @}

}  // namespace zar
