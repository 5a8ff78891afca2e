#pragma once
/// @file
/// The answer seen without the host: the command stream that a tool writes over the
/// exchange file read back into a model, checked line by line against the command syntax,
/// and drawn as SVG.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TJGdata;

namespace zar {

/// @addtogroup answer
/// @{

/// What an answer said besides its entities.
struct AnswerInfo {
  bool read = false;       ///< The file was found and read.
  bool replaces = false;   ///< It holds "hd": its entities replace the selection.
  bool nothing = false;    ///< It is "hq": the host changes nothing.
  int32_t lines = 0;       ///< Its number of lines.
};

/// Reads an answer into `jg`, which is emptied first (DataInit()): every entity command
/// becomes a record with the attributes in force when the host reads it, polylines ("pl" ...
/// "#") numbered 1, 2, 3, ... in answer order, a dimension from "msg", its line and its
/// "cs" text. The model's `CurLGrp` and `CurLay` become the layer group and layer that the
/// answer leaves current, `Zusun` tells whether it held "bz", `WidF` whether it set a width,
/// `MojiCode` whether it was UTF-8, so that sending the model again (S_Init(), "hd" when the
/// answer had it, S_EntAllp() with every override -1) gives the answer's bytes for an
/// answer that the library wrote.
///
/// An answer does not carry the host's text-kind table: a text of kind 1..10 takes its size
/// and colour from `header`'s `Mojisyu` (the selection the answer was made for) when given,
/// else from the defaults. `header` may be `jg` itself only when null.
/// @return false when the file cannot be read; `jg` is then empty.
bool ReadAnswer(TJGdata& jg, const std::u16string& path, AnswerInfo* info = nullptr,
                const TJGdata* header = nullptr);

/// As ReadAnswer(), on the file's bytes.
AnswerInfo ReadAnswerBytes(TJGdata& jg, std::string_view bytes, const TJGdata* header = nullptr);

/// @}

}  // namespace zar
