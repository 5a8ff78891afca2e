#pragma once
// Telling the user something from a program that may have no console: standard error where
// someone sees it, a message box where no one would.

#include <string>
#include <string_view>

namespace platform {

// True when a line written to standard error reaches someone: always outside Windows; on
// Windows when standard error goes to a file or a pipe, or to a console that another
// program (a command prompt) shares. A program that the host starts has either no standard
// error at all (a window program) or a console of its own that closes with it.
bool StandardErrorSeen();

// A message box with `text` under `caption`, waiting for OK. Does nothing outside Windows.
void ShowNotice(const std::u16string& caption, const std::u16string& text);

// Writes the bytes to standard error as they are and flushes it.
void WriteStandardError(std::string_view bytes);

}  // namespace platform
