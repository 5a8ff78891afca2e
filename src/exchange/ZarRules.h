#pragma once
// The rules that the attribute and entity commands, the entity builder and the reader
// share: the geometric tolerance and the degenerate-geometry tests, whether an entity can be
// sent, the solid reductions, the value ranges with their fall-backs, and the meaning of the
// 0/1 mode. Each rule stands here once; the commands and the builder apply the same one.

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarKinds.h>
#include <tz37/exchange/ZarModes.h>
#include <tz37/util/MyFunc.h>

#include "exchange/ZarRanges.h"

namespace zar {

// --- Mode -------------------------------------------------------------------------------

// kHostNumber and kSelectionIndex: the public ZarModes.h.

// --- Geometry ---------------------------------------------------------------------------

inline constexpr double kTol = 1e-10;

// Two points coincide when both differences are below 1e-10; exactly 1e-10 is distinct.
inline bool Coincide(double x1, double y1, double x2, double y2) {
  return std::fabs(x2 - x1) < kTol && std::fabs(y2 - y1) < kTol;
}

// A length, ratio or vector component of at most 1e-10 (absolute value) counts as zero.
inline bool NearZero(double v) { return std::fabs(v) <= kTol; }

// A radius is compared with its sign, so a negative radius is as unusable as zero.
inline bool BadRadius(double r) { return r <= kTol; }

// A text needs a direction: a vector with both components near zero has none.
inline bool NoDirection(double x, double y) { return NearZero(x) && NearZero(y); }

// An arc solid with an inner radius needs both radii usable, the inner one clearly inside
// the outer one, and a ratio.
inline bool BadRing(double r, double ri, double h) {
  return BadRadius(r) || BadRadius(ri) || ri >= r - kTol || NearZero(h);
}

// The codes that an arc solid of kind 12 ("sc") and of kind 13 ("se") accept.
inline bool IsSolidCCode(int32_t cod) { return cod == 0 || cod == 5 || cod == 100 || cod == -1; }
inline bool IsSolidECode(int32_t cod) { return cod == 0 || cod == 100; }

// A dimension without a text of its own shows its length, to the nearest multiple of
// 1e-10, halves upward.
inline double DimLength(double x1, double y1, double x2, double y2) {
  return std::trunc(tz37::Distance(x1, y1, x2, y2) / kTol + 0.5) * kTol;
}

// What the builder and the commands make of a quadrilateral with corners c[0..3] whose
// corners coincide (1e-10).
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

// A four-point solid as the commands and the builder take it, the one place that applies
// ReduceQuad: f(KindTag<Solid4>{}, its eight values) when it stays a quadrilateral,
// f(KindTag<Solid3>{}, the triangle's six) when it becomes one. False, without a call,
// when nothing remains.
template <class F>
bool WithQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
              double y4, F&& f) {
  const double x[4] = {x1, x2, x3, x4};
  const double y[4] = {y1, y2, y3, y4};
  const QuadReduction q = ReduceQuad(x, y);
  if (q.corners == 4) {
    f(KindTag<EntKind::Solid4>{}, x1, y1, x2, y2, x3, y3, x4, y4);
  } else if (q.corners == 3) {
    f(KindTag<EntKind::Solid3>{}, x[q.a], y[q.a], x[q.b], y[q.b], x[q.c], y[q.c]);
  }
  return q.corners != 0;
}

// The reader keeps a host solid of three or four corners as a solid of fewer corners when
// some coincide: here within 1e-12, a difference of exactly 1e-12 included. It never drops
// one, unlike ReduceQuad.
inline constexpr double kHostCornerTol = 1e-12;

inline bool SameHostCorner(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) <= kHostCornerTol && std::fabs(y1 - y2) <= kHostCornerTol;
}

// The corners (0-based) that the reader keeps of a host solid: n of them, 2, 3 or 4.
struct HostSolidCorners {
  int n;
  int at[4];
};

inline HostSolidCorners ReduceHostSolid(const double x[], const double y[], int corners) {
  auto same = [&](int i, int j) { return SameHostCorner(x[i], y[i], x[j], y[j]); };
  if (corners == 3) {
    if (same(0, 1)) return {2, {0, 2}};
    if (same(1, 2)) return {2, {0, 1}};
    return {3, {0, 1, 2}};
  }
  if (same(0, 1) && same(0, 2)) return {2, {0, 3}};
  if (same(1, 2) && same(1, 3)) return {2, {0, 1}};
  if (same(0, 1) && same(2, 3)) return {2, {0, 2}};
  if (same(3, 0) || same(3, 1) || same(3, 2)) return {3, {0, 1, 2}};
  if (same(2, 0) || same(2, 1)) return {3, {0, 1, 3}};
  if (same(1, 0)) return {3, {0, 2, 3}};
  return {4, {0, 1, 2, 3}};
}

// A mark code outside -7..11 is sent and stored as -3, a scale near zero as 1.
inline int32_t MarkCode(int32_t cod) { return InRange(cod, -7, 11) ? cod : -3; }
inline double MarkScale(double bai) { return NearZero(bai) ? 1.0 : bai; }

// --- Whether an entity can be sent -------------------------------------------------------------

// SendRule<K>::Holds takes the values of an entity of kind K, in the order of its record's
// RecordFields<R>::values (the entity command's parameters), and tells whether the command
// sends it: the builder adds no entity that fails, and the command sends nothing for one.
// Numbers that are not finite are left to FiniteValues: the builder stores them.
template <EntKind K>
struct SendRule;

template <>
struct SendRule<EntKind::Line> {
  static bool Holds(double x1, double y1, double x2, double y2) {
    return !Coincide(x1, y1, x2, y2);
  }
};

template <>
struct SendRule<EntKind::Circle> {
  static bool Holds(double, double, double r) { return !BadRadius(r); }
};

template <>
struct SendRule<EntKind::Arc> {
  static bool Holds(double, double, double r, double, double, double h, double) {
    return !BadRadius(r) && !NearZero(h);
  }
};

template <>
struct SendRule<EntKind::Text> {
  static bool Holds(int32_t, double, double, double x2, double y2, const std::u16string& st) {
    return !NoDirection(x2, y2) && !tz37::IsBlank(st);
  }
};

// Points and marks are always sent; a mark's code and scale fall back (MarkCode, MarkScale).
template <>
struct SendRule<EntKind::Point> {
  static bool Holds(double, double) { return true; }
};

template <>
struct SendRule<EntKind::Mark> {
  static bool Holds(double, double, double, double, int32_t) { return true; }
};

// A dimension without a text of its own shows its length.
template <>
struct SendRule<EntKind::Dim> {
  static bool Holds(double lx1, double ly1, double lx2, double ly2, double, double, double tx2,
                    double ty2, const std::u16string&) {
    return !Coincide(lx1, ly1, lx2, ly2) && !NoDirection(tx2, ty2);
  }
};

// No command sends a block insertion.
template <>
struct SendRule<EntKind::Block> {
  static bool Holds(double, double, const std::u16string&) { return false; }
};

template <>
struct SendRule<EntKind::Solid2> : SendRule<EntKind::Line> {};

template <>
struct SendRule<EntKind::Solid3> {
  static bool Holds(double x1, double y1, double x2, double y2, double x3, double y3) {
    return !Coincide(x1, y1, x2, y2) && !Coincide(x2, y2, x3, y3) && !Coincide(x3, y3, x1, y1);
  }
};

// A quadrilateral that ReduceQuad makes a triangle is sent as that triangle.
template <>
struct SendRule<EntKind::Solid4> {
  static bool Holds(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                    double y4) {
    bool holds = false;
    WithQuad(x1, y1, x2, y2, x3, y3, x4, y4, [&](auto tag, const auto&... v) {
      if constexpr (decltype(tag)::kind == EntKind::Solid3) {
        holds = SendRule<EntKind::Solid3>::Holds(v...);
      } else {
        holds = true;
      }
    });
    return holds;
  }
};

template <>
struct SendRule<EntKind::SolidC> {
  static bool Holds(double, double, double r, double h, double, double, double, int32_t cod) {
    return !BadRadius(r) && !NearZero(h) && IsSolidCCode(cod);
  }
};

template <>
struct SendRule<EntKind::SolidE> {
  static bool Holds(double, double, double r, double h, double, double, double, int32_t cod) {
    return !BadRadius(r) && !NearZero(h) && IsSolidECode(cod);
  }
};

template <>
struct SendRule<EntKind::SolidO> {
  static bool Holds(double, double, double r, double h, double, double, double, double ri) {
    return !BadRing(r, ri, h);
  }
};

template <>
struct SendRule<EntKind::SolidG> : SendRule<EntKind::SolidO> {};

// SendRule<K> on values given one by one.
template <EntKind K, class... V>
bool Sendable(const V&... values) {
  return SendRule<K>::Holds(values...);
}

// SendRule<K> on a stored record of kind K.
template <EntKind K>
bool SendableRecord(const RecordOf<K>& r) {
  using R = RecordOf<K>;
  return std::apply([&](const auto&... v) { return SendRule<K>::Holds(Get(r, v)...); },
                    RecordFields<R>::values);
}

// The commands send no number that is not finite (AppendFields): true when every number
// among the record's values is finite.
template <class R>
bool FiniteValues(const R& r) {
  auto finite = [](const auto& v) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(v)>, double>) {
      return std::isfinite(v);
    } else {
      return true;
    }
  };
  return std::apply([&](const auto&... v) { return (finite(Get(r, v)) && ...); },
                    RecordFields<R>::values);
}

}  // namespace zar
