#pragma once

// `set`: fields changed by text read as the pages read their entries.

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

struct Assignment {
    std::string field; // a field table name, or "name"
    std::string text;
};

// Checks every assignment, then writes them all as one change recorded in
// the file's history, or with `dryRun` prints what would change. A file that
// may not be an aircraft file, or a link out of its folder, is refused
// unless `force`. Any refusal is one line on `err` and leaves the file as it
// was. Returns the exit status: 0, or 1 when refused.
int setFields(const std::string& file, const std::vector<Assignment>& assignments, bool dryRun, bool force,
              std::ostream& out, std::ostream& err);

} // namespace cli
