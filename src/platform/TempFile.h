#pragma once
// A file of the system's temporary folder, for bytes that a reader must take from a file.

#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a new file of the system's temporary folder (TMPDIR, TEMP...) and gives
// its name in `path`; the caller removes it (RemoveFile). False, with `path` empty and
// nothing made, when it cannot: LastWriteFailure() then says why, NoFolder when the
// temporary folder is missing or no folder. Never throws. Its own unit: the program does not
// need it, and on Windows it asks the system for the temporary folder.
bool WriteTemporaryFile(std::string_view bytes, std::u16string& path);

}  // namespace platform
