#pragma once
// Degenerate-geometry rules shared by the command writer and the entity builder.

#include <cmath>
#include <cstdint>

namespace zar {

// The mode argument of the colour and line-type commands and setters: exactly 1 says the
// value is a selection index of the dialog's lists, any other mode a host number.
inline constexpr int32_t kHostNumber = 0;
inline constexpr int32_t kSelectionIndex = 1;

inline constexpr double kTol = 1e-10;

// Two points coincide when both differences are below 1e-10; exactly 1e-10 is distinct.
inline bool Coincide(double x1, double y1, double x2, double y2) {
  return std::fabs(x2 - x1) < kTol && std::fabs(y2 - y1) < kTol;
}

// A length, ratio or vector component of at most 1e-10 (absolute value) counts as zero.
inline bool NearZero(double v) { return std::fabs(v) <= kTol; }

// A radius is compared with its sign, so a negative radius is as unusable as zero.
inline bool BadRadius(double r) { return r <= kTol; }

// What a quadrilateral with corners c[0..3] becomes when corners coincide.
struct QuadReduction {
  int corners;   // 4 keep the quadrilateral, 3 a triangle, 0 nothing
  int a, b, c;   // the triangle's corners (0-based) when corners is 3
};

inline QuadReduction ReduceQuad(const double x[4], const double y[4]) {
  auto same = [&](int i, int j) { return Coincide(x[i], y[i], x[j], y[j]); };
  if (same(0, 1)) return {3, 0, 2, 3};
  if (same(2, 0)) return {0, 0, 0, 0};
  if (same(3, 0)) return {3, 0, 1, 2};
  if (same(2, 1)) return {3, 0, 1, 3};
  if (same(3, 1)) return {0, 0, 0, 0};
  if (same(3, 2)) return {3, 0, 1, 2};
  return {4, 0, 1, 2};
}

}  // namespace zar
