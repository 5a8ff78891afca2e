// Geometry and colour: the distance of two points and the packed RGB value.
#include <cmath>
#include <cstdint>

#include <tz37/util/MyFunc.h>

namespace tz37 {

double Distance(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

int32_t MakeRGB(int32_t r, int32_t g, int32_t b) {
  // Wraps like the host's 32-bit arithmetic instead of overflowing.
  return static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                              static_cast<uint32_t>(b) * 65536u);
}

}  // namespace tz37
