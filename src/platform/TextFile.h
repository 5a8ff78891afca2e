#pragma once
// Whole text files, as the run-time library's text files read and write them.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Encoding.h"

namespace platform {

// Decodes a whole file by its byte-order mark (EF BB BF UTF-8, FF FE UTF-16 LE, FE FF
// UTF-16 BE, otherwise ANSI). The mark is not part of the text; U+0000 ends it.
void DecodeText(std::string_view bytes, std::u16string& text, TextEncoding& encoding);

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
  TextEncoding Encoding() const { return encoding_; }
  // The next line, valid until the next call; false after the last.
  bool Next(std::u16string_view& line);

 private:
  TextEncoding encoding_ = TextEncoding::Ansi;
  std::string_view bytes_;  // UTF-8: the bytes still to read, up to the first zero byte
  std::u16string text_;     // other encodings: the whole text; UTF-8: the current line
  size_t pos_ = 0;          // the next line's start in text_ (other encodings)
};

// Reads and decodes a whole file; false when it cannot be opened or read.
bool ReadTextFile(const std::u16string& path, std::u16string& text, TextEncoding& encoding);

// Encodes lines as one piece: UTF-8 with BOM when `utf8` is true, else ANSI without
// BOM; CR LF after every line, the last one included.
void EncodeLines(const std::u16string* lines, size_t count, bool utf8, std::string& out);

// Writes lines, encoded as EncodeLines encodes them, through WriteFileAtomic a piece at a
// time: the encoded file is never held whole. False on any failure.
bool WriteLines(const std::u16string& path, const std::u16string* lines, size_t count, bool utf8);

// Reads a file into lines (any encoding above); false when it cannot be read.
bool LoadLines(const std::u16string& path, std::vector<std::u16string>& lines);
// Writes lines with WriteLines; false on any failure.
bool SaveLines(const std::u16string& path, const std::vector<std::u16string>& lines, bool utf8);

}  // namespace platform
