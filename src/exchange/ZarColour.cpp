/*
 * Maps a colour selection index to a host colour number and that number to a packed RGB sample, or
 * to no sample. The model's own colours supply the sample as soon as one of them is nonzero; until
 * then a fixed table does.
 */
#include <tz37/exchange/ZarColour.h>

#include <algorithm>

#include <tz37/exchange/ZarGaibu.h>
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace zar {

namespace {

struct ColRGB {
  int32_t no, r, g, b;
};
constexpr ColRGB kColRGB[] = {
    {1, 0, 192, 192},     {2, 0, 0, 0},       {3, 0, 192, 0},      {4, 192, 192, 0},
    {5, 192, 0, 192},     {6, 0, 0, 255},     {7, 0, 128, 128},    {8, 255, 0, 128},
    {9, 255, 128, 255},   {101, 0, 0, 0},     {102, 255, 0, 0},    {103, 0, 255, 0},
    {104, 0, 0, 255},     {105, 255, 255, 0}, {106, 255, 0, 255},  {107, 0, 255, 255},
    {108, 0, 0, 0},       {109, 192, 0, 128}, {110, 192, 128, 64}, {111, 255, 128, 0},
    {112, 128, 192, 128}, {113, 0, 128, 255}, {114, 128, 64, 255}, {115, 192, 192, 192},
    {116, 128, 128, 128},
};

constexpr int32_t kLastColNo = 356;
constexpr int32_t kMaxPacked = 0xFFFFFF;

}  // namespace

// Index 10 becomes 101 and 265 becomes 356. The unsigned sum lets a huge index wrap to a negative
// number, which EntrySampleRGB rejects, instead of overflowing.
int32_t SelectionColNo(int32_t a, int32_t curCol) {
  if (a <= 0) return curCol;
  if (a <= 9) return a;
  return static_cast<int32_t>(static_cast<uint32_t>(a) + 91u);
}

std::optional<int32_t> FixedColourRGB(int32_t n) {
  for (const ColRGB& c : kColRGB) {
    if (c.no == n) return MakeRGB(c.r, c.g, c.b);
  }
  return std::nullopt;
}

std::optional<int32_t> EntrySampleRGB(const TJGdata& jg, int32_t index) {
  const int32_t k = SelectionColNo(index, jg.CurCol);
  if (k < 1 || k > kLastColNo) return std::nullopt;
  const auto first = jg.RGB.begin() + 1;
  // Element 0 is not tested. The fallback table has no entry for 10 to 100 or above 116.
  const bool hasHrgb = std::any_of(first, first + kLastColNo, [](int32_t v) { return v != 0; });
  if (!hasHrgb) return FixedColourRGB(k);
  // A value that packs no colour is the host's business, not a sample.
  const int32_t v = jg.RGB[static_cast<size_t>(k)];
  if (v < 0 || v > kMaxPacked) return std::nullopt;
  return v;
}

}  // namespace zar
