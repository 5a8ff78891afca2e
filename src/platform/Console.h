#pragma once
// The command-line program's view of its surroundings: the console, and other programs.
#include <string>
#include <vector>

namespace platform {

// The standard error stream is a terminal (progress is shown there only then, or for a
// large file).
bool StderrIsTerminal();

// Text written to the console is UTF-8 (Windows: the console's output code page).
void UseUtf8Console();

// Runs a program found on the search path with the arguments (args[0] is its name) and
// waits for it: its exit code, or -1 when it cannot be started.
int RunProgram(const std::vector<std::u16string>& args);

}  // namespace platform
