#pragma once
// Conversions between bytes and UTF-16 text. Malformed input never throws: UTF-8 and
// UTF-16 decode it with U+FFFD. The ANSI code page is the system's on Windows (CP_ACP) and
// code page 932 (the host's users') in the native build, converted there exactly as the
// system converts it.

#include <string>
#include <string_view>

namespace platform {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Appends the decoded text to `out`.
void DecodeUtf8(std::string_view bytes, std::u16string& out);
void DecodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& out);
void DecodeAnsi(std::string_view bytes, std::u16string& out);

// Appends the encoded bytes to `out`. Lone surrogates become U+FFFD in UTF-8; characters
// that the ANSI code page lacks become their best fit or its default character "?".
void EncodeUtf8(std::u16string_view text, std::string& out);
void EncodeAnsi(std::u16string_view text, std::string& out);

// Code page 932 as MultiByteToWideChar and WideCharToMultiByte convert it with flags 0,
// from tables taken from the system; appends like the functions above. Decoding: a lead
// byte takes the next byte as its second, a line break included, except a NUL; an
// undefined pair, and a lead byte alone at the end, is U+30FB. Encoding: each code unit on
// its own, with the system's best fit (é → "e"), otherwise "?" (each half of a surrogate
// pair as well).
void DecodeCp932(std::string_view bytes, std::u16string& out);
void EncodeCp932(std::u16string_view text, std::string& out);
// A byte that code page 932 (the table's) or the ANSI code page (the system's) reads as the
// first of two.
bool IsCp932LeadByte(unsigned char b);
bool IsAnsiLeadByte(unsigned char b);

#ifdef _WIN32
// For tests: decode the ANSI code page in pieces of at most `bytes` bytes instead of the
// API's own limit (0 restores it).
void SimulateAnsiPieceLimit(size_t bytes);
#endif

}  // namespace platform
