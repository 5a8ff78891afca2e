#pragma once
// The quadrilateral reduction of the builder and the commands, one row per rule, shared by
// the tests of the rule itself, of the builder's record and of the command's line.

namespace tztest {

struct QuadCase {
  const char* what;
  double x[4], y[4];  // corners c1..c4
  int corners;        // what the reduction keeps: 4, 3 (a triangle) or 0
  int a, b, c;        // the triangle's corners (0-based) when corners is 3
  bool sent;          // false also for a triangle whose corners coincide in turn
  const char* line;   // the command's line when sent
};

inline constexpr QuadCase kQuadCases[] = {
    {"distinct", {0, 1, 1, 0}, {0, 0, 1, 1}, 4, 0, 0, 0, true, "sl 0 0 1 0 1 1 0 1"},
    {"c1 = c2: c1 c3 c4", {0, 0, 1, 0}, {0, 0, 1, 1}, 3, 0, 2, 3, true, "sl 0 0 1 1 0 1"},
    {"c3 = c1: nothing", {0, 1, 0, 0}, {0, 0, 0, 1}, 0, 0, 0, 0, false, ""},
    {"c4 = c1: c1 c2 c3", {0, 1, 1, 0}, {0, 0, 1, 0}, 3, 0, 1, 2, true, "sl 0 0 1 0 1 1"},
    {"c3 = c2: c1 c2 c4", {0, 1, 1, 0}, {0, 0, 0, 1}, 3, 0, 1, 3, true, "sl 0 0 1 0 0 1"},
    {"c4 = c2: nothing", {0, 1, 1, 1}, {0, 0, 1, 0}, 0, 0, 0, 0, false, ""},
    {"c4 = c3: c1 c2 c3", {0, 1, 1, 1}, {0, 0, 1, 1}, 3, 0, 1, 2, true, "sl 0 0 1 0 1 1"},
    {"c1 = c2 wins over c3 = c4: a triangle of one side", {0, 0, 1, 1}, {0, 0, 1, 1}, 3, 0, 2, 3,
     false, ""},
    {"c2 - c1 exactly 1e-10: distinct", {0, 1e-10, 1, 0}, {0, 0, 1, 1}, 4, 0, 0, 0, true,
     "sl 0 0 1E-10 0 1 1 0 1"},
    {"c1 = c2 within 5e-11", {0, 5e-11, 2, 2}, {0, 0, 0, 2}, 3, 0, 2, 3, true, "sl 0 0 2 0 2 2"},
};

}  // namespace tztest
