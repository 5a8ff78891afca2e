#pragma once
// How the entity lists, the entity index and the output buffer grow.

#include <cstddef>
#include <cstdint>

namespace zar {

// The entity lists, the entity index and the output buffer grow in blocks of this many
// entries: a selection of tens of thousands is read without a copy per entity.
inline constexpr int32_t kGrowthBlock = 1000;

// n rounded up to whole blocks.
constexpr size_t WholeBlocks(size_t n) {
  constexpr size_t b = kGrowthBlock;
  return (n + b - 1) / b * b;
}

}  // namespace zar
