#pragma once

// vantorel4-cli: the aircraft files' fields shown, compared and changed from
// the command line, by the same rules as the editor's pages.

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// Runs the command the arguments (without the program's name) give; returns
// the exit status: 0 done, 1 refused or unreadable, 2 not understood.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace cli
