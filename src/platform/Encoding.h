#pragma once
// Conversions between bytes and UTF-16 text. Malformed input decodes with U+FFFD and
// never throws. The ANSI code page is the system's on Windows (CP_ACP) and Shift_JIS
// (code page 932, the host's users') in the native build.

#include <string>
#include <string_view>

namespace platform {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Appends the decoded text to `out`.
void DecodeUtf8(std::string_view bytes, std::u16string& out);
void DecodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& out);
void DecodeAnsi(std::string_view bytes, std::u16string& out);

// Appends the encoded bytes to `out`. Lone surrogates become U+FFFD in UTF-8; characters
// that the ANSI code page lacks become its default character.
void EncodeUtf8(std::u16string_view text, std::string& out);
void EncodeAnsi(std::u16string_view text, std::string& out);

}  // namespace platform
