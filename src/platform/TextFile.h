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

// Reads and decodes a whole file; false when it cannot be opened or read.
bool ReadTextFile(const std::u16string& path, std::u16string& text, TextEncoding& encoding);

// Encodes lines as one piece: UTF-8 with BOM when `utf8` is true, else ANSI without
// BOM; CR LF after every line, the last one included.
void EncodeLines(const std::u16string* lines, size_t count, bool utf8, std::string& out);

// Reads a file into lines (any encoding above); false when it cannot be read.
bool LoadLines(const std::u16string& path, std::vector<std::u16string>& lines);
// Writes lines with EncodeLines through WriteFileAtomic; false on any failure.
bool SaveLines(const std::u16string& path, const std::vector<std::u16string>& lines, bool utf8);

}  // namespace platform
