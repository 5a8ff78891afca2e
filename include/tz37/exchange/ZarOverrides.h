#pragma once
/// @file
/// The attribute overrides of the re-emitting sends (TJGdata::S_EntAll() and its kin), by
/// name.

#include <cstdint>

namespace zar {

/// What the re-emitting sends put in place of each entity's stored attributes.
///
/// Default-constructed it keeps everything: `jg.S_EntAll({})` sends what
/// `jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0)` sends. Name only what changes:
/// `jg.S_EntAll({.col = 3})` draws everything in colour 3. The members are the eight
/// positional values `a1` to `a8` of S_EntAll(), in that order. Only -1 keeps the stored
/// value of `col` to `mbs`; any other value, a negative one included, goes to the attribute
/// command, which applies its own range rules. Colour numbers are host numbers (1 to 9, 10,
/// 101 to 356), never indexes of the dialog's list.
/// @ingroup reemission
struct Overrides {
  /// `a1`: layer group 0..15 for every entity; any value outside 0..15 keeps each one's own.
  int32_t lgrp = -1;
  /// `a2`: layer 0..15 for every entity; any value outside 0..15 keeps each one's own.
  int32_t lay = -1;
  /// `a3`: the colour number of lines, circles, arcs, dimension lines and solids, and the
  /// point colour of points and marks. On a solid, 10 stands for the packed colour `scol`.
  int32_t col = -1;
  /// `a4`: the line type of lines, circles, arcs and dimensions.
  int32_t ltp = -1;
  /// `a5`: the width of lines, circles, arcs, points, marks, dimensions and the solids of
  /// kinds 9 and 13.
  int32_t wid = -1;
  /// `a6`: the text colour of texts and dimension texts; such a text goes out as text kind 0
  /// (free size) with its stored sizes.
  int32_t tcol = -1;
  /// `a7`: the cc value of texts and dimension texts.
  int32_t mbs = -1;
  /// `a8`: the packed RGB colour (as S_SCol() takes it) of solids, used only when `col` is
  /// 10; otherwise ignored, so its default keeps nothing and changes nothing.
  int32_t scol = -1;
};

}  // namespace zar
