#pragma once

// `set`: fields changed by text read as the pages read their entries.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Assignment {
    std::string field; // a field table name
    std::string text;
};

struct SetOptions {
    // Print what would change, with the file opened for reading only, and
    // refuse whatever the write would refuse.
    bool dryRun = false;
    bool asTyped = false; // read each text as the page's entry does, not only whole numbers
    bool force = false; // write a file that may not be an aircraft file, or a link out of its folder
};

// For each file, in order: checks every assignment, then writes them all as
// one change recorded in the file's history, or with `dryRun` prints what
// would change. A file that may not be an aircraft file, or a link out of
// its folder, is refused unless `force`. Any refusal is one line on `err`
// and leaves that file as it was. Returns the exit status: 0, or 1 when any
// file was refused.
int setFields(std::span<const std::string_view> files, const std::vector<Assignment>& assignments,
              const SetOptions& options, std::ostream& out, std::ostream& err);

// The names `set` takes, in the listings' order.
[[nodiscard]] std::vector<std::string_view> settableNames();
// The field table's name that the typed name is, regardless of case.
[[nodiscard]] std::optional<std::string_view> fieldNamed(std::string_view typed);

} // namespace cli
