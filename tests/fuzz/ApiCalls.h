#pragma once
// Bytes read as a sequence of calls of TJGdata's public interface with their arguments,
// the model's and the writer's promises checked after every call. The fuzz target feeds it
// generated inputs; the ordinary test suite replays the inputs kept from it.
#include <filesystem>
#include <string>
#include <string_view>

namespace tzfuzz {

// Runs the calls that `bytes` spell on one TJGdata, with its files in `scratch` (an
// existing, private folder, emptied first). Returns "" or the first broken promise.
std::string RunCalls(std::string_view bytes, const std::filesystem::path& scratch);

}  // namespace tzfuzz
