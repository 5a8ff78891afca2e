#pragma once
// Text, number and file helpers shared by the dialog and the exchange library.
// Text is UTF-16 code units; positions are zero-based and "not found" is -1.
// Text that is no number reads as 0.

#include <cstdint>
#include <string>
#include <string_view>

namespace tz37 {

int32_t ToInt(std::u16string_view s);
std::u16string IntStr(int32_t v);
double ToFloat(std::u16string_view s);
std::u16string FloatStr(double v);
double Distance(double x1, double y1, double x2, double y2);
int32_t StrLength(std::u16string_view s);
std::u16string CharAt(std::u16string_view s, int32_t index);
int32_t PosOf(std::u16string_view sub, std::u16string_view s);
std::u16string SubFrom(std::u16string_view s, int32_t index);
std::u16string SubStr(std::u16string_view s, int32_t index, int32_t count);
std::u16string DelSpace(std::u16string_view s);
bool IsHankaku(std::u16string_view s);
int32_t SurrogateKind(std::u16string_view s);
bool FileExist(const std::u16string& fn);
bool FileDelete(const std::u16string& fn);
bool EscPressed();
int32_t MakeRGB(int32_t r, int32_t g, int32_t b);

// Appending forms for the command writer, which builds every output line in place:
// AppendIntStr(out, v) appends exactly IntStr(v), AppendFloatStr(out, v) exactly FloatStr(v).
void AppendIntStr(std::u16string& out, int32_t v);
void AppendFloatStr(std::u16string& out, double v);
// True when DelSpace(s) would be empty, without building it.
bool IsBlank(std::u16string_view s);

}  // namespace tz37
