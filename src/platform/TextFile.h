#pragma once
// Whole text files, as the run-time library's text files read and write them.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Encoding.h"
#include "platform/Files.h"

namespace platform {

// Decodes a whole file by its byte-order mark (EF BB BF UTF-8, FF FE UTF-16 LE, FE FF
// UTF-16 BE, otherwise ANSI). The mark is not part of the text; U+0000 ends it.
void DecodeText(std::string_view bytes, std::u16string& text, TextEncoding& encoding);
// As above; `cut` tells whether a U+0000 ended the text before the end of `bytes`.
void DecodeText(std::string_view bytes, std::u16string& text, TextEncoding& encoding,
                bool& cut);

// Splits at CR LF, CR or LF; a final break adds no empty line. The views point into `text`.
void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines);

// The position of the first CR or LF byte at or after `from`, or the size of `bytes`.
size_t FindLineBreak(std::string_view bytes, size_t from);

// The lines of a whole file's bytes, one at a time: the same lines as DecodeText and
// SplitLines give, without holding the decoded text of the whole file. UTF-8 is decoded
// line by line (a CR or LF byte is never part of a sequence, so the lines cannot
// differ); the other encodings are decoded whole first. `bytes` must outlive the reader.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes);
  // UTF-8 text without its byte-order mark and without a zero byte, such as a run of
  // LinePieces.
  static LineReader Utf8(std::string_view text);
  // ANSI text without a zero byte that ends where a character ends, such as a run of
  // LinePieces cut at ANSI line breaks: decoded whole, as a whole file's would be there.
  static LineReader Ansi(std::string_view text);
  TextEncoding Encoding() const { return encoding_; }
  // A U+0000 ended the text before the end of the bytes.
  bool Cut() const { return cut_; }
  // The next line, valid until the next call; false after the last.
  bool Next(std::u16string_view& line);

 private:
  LineReader() = default;

  TextEncoding encoding_ = TextEncoding::Ansi;
  std::string_view bytes_;  // UTF-8: the bytes still to read, up to the first zero byte
  std::u16string text_;     // other encodings: the whole text; UTF-8: the current line
  size_t pos_ = 0;          // the next line's start in text_ (other encodings)
  bool cut_ = false;
};

// The bytes of a file read a piece at a time, handed over in runs of whole lines: every
// run but the last ends just after a line break, and CR LF is never cut, so the runs split
// into the same lines as the whole text. The text ends at the file's first zero byte, as
// DecodeText's does. A line longer than a piece is handed over whole. With `ansi`, a run
// ends only at a line break that the ANSI code page does not read as the second byte of
// a character, so that the runs decode as the whole text does.
class LinePieces {
 public:
  static constexpr size_t kPiece = 256 * 1024;  // stays in the cache while it is read
  explicit LinePieces(FileReader& file, size_t piece = kPiece, bool ansi = false);
  // The next run, valid until the next call; false at the end of the text or after a
  // failed read (Failed()).
  bool Next(std::string_view& run);
  bool Failed() const { return failed_; }
  // A zero byte ended the text before the end of the file; known once it has been met.
  bool Cut() const { return cut_; }

 private:
  FileReader& file_;
  std::unique_ptr<char[]> buf_;  // not zero-filled: every byte is read before it is used
  size_t size_;
  size_t have_ = 0;  // bytes in buf_
  size_t used_ = 0;  // of which the run handed over last
  bool ended_ = false;
  bool failed_ = false;
  bool ansi_ = false;
  bool cut_ = false;
};

// Reads and decodes a whole file; false when it cannot be opened or read.
bool ReadTextFile(const std::u16string& path, std::u16string& text, TextEncoding& encoding);

// Encodes lines as one piece: UTF-8 with BOM when `utf8` is true, else ANSI without
// BOM; CR LF after every line, the last one included.
void EncodeLines(const std::u16string* lines, size_t count, bool utf8, std::string& out);

// The byte-order mark that EncodeLines puts before UTF-8 lines.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// Appends one line as EncodeLines encodes it, CR LF included.
void AppendEncodedLine(std::u16string_view line, bool utf8, std::string& out);

// Writes lines, encoded as EncodeLines encodes them, through WriteFileAtomic a piece at a
// time: the encoded file is never held whole. False on any failure.
bool WriteLines(const std::u16string& path, const std::u16string* lines, size_t count, bool utf8);

// Reads a file into lines (any encoding above); false when it cannot be read.
bool LoadLines(const std::u16string& path, std::vector<std::u16string>& lines);
// Writes lines with WriteLines; false on any failure.
bool SaveLines(const std::u16string& path, const std::vector<std::u16string>& lines, bool utf8);

}  // namespace platform
