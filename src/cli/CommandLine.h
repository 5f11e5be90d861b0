#pragma once

// The program run from a command line: "tuji COMMAND [OPTION...]" runs one
// page's job without a window and without a display, with the page's stored
// settings as defaults, and ends with an exit status. "tuji" alone opens the
// window (src/main.cpp).

namespace tuji {

// True when the program was given any word after its name.
bool IsCommandLineRun(int argc, char** argv);

// Runs the command; gives the exit status (0 all succeeded, 1 some items
// failed, 2 usage error, 130 stopped by Ctrl-C). Makes its own application
// object on the offscreen platform, so no display is needed.
int RunCommandLine(int argc, char** argv);

// The texts of "tuji --help" and "tuji COMMAND --help" (UTF-8); empty for an
// unknown command.
const char* GeneralHelp();
const char* CommandHelp(const char* command);

} // namespace tuji
