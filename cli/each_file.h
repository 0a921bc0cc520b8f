#pragma once

// A command that changes files, run over many in one process: each file's
// change is all or nothing on its own and written with others' in groups
// (aircraft::ChangeGroup), and each file is told in the files' order, in
// the words it would be told alone.

#include "error.h"
#include "session.h"

#include <functional>
#include <iosfwd>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

namespace cli {

// One file's change: opens the session on the file and makes the change,
// which its group holds until it writes them; tells on `err` what comes
// before, and on `onceWritten` what is told once the change is written.
// Returns 0, or 1 when it refuses.
using FileChange = std::function<int(aircraft::Session& session, const std::string& name, std::ostream& out,
                                     std::ostream& onceWritten, std::ostream& err)>;
// Why a file's change was not written, in the words of the command.
using FileFailure = std::function<void(std::ostream& err, const std::string& name, const aircraft::AircraftError& e)>;

// Makes the change to each file, in order; a file that fails stops no other.
// Returns 0, or 1 when any failed.
int changeEach(std::span<const std::string_view> files, const FileChange& change, const FileFailure& failure,
               std::ostream& out, std::ostream& err);

} // namespace cli
