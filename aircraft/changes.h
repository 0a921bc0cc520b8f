#pragma once

// Changes to an aircraft file with every guarantee: each DONE, undo, redo and
// revert runs under the file's ChangeLock, with the history read again under
// it (another of our programs may have added to it), the landmarks found
// again, its record on disk before the file is touched and marked done after,
// so that it is all or nothing even when the process is killed half way.
//
// Errors throw AircraftError, whose text says whether anything was written.
// What happened besides (an interrupted change put back, a damaged history
// set aside, a change that cannot be undone) is told once, through
// takeNotices(). Neither ends with a full stop: the caller ends the sentence.

#include "aircraft_file.h"
#include "field_table.h"
#include "history.h"
#include "landmarks.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace aircraft {

// A row a DONE writes: a field of the table, or the name (none). A field's
// rows written with it are recorded with it.
using Row = std::optional<FieldId>;

// What a change did to each row it wrote, as the displays show it: a DONE's
// and a redo's rows from before to after, an undo's back again.
struct Outcome {
    std::vector<FieldChange> fields;
};

// Writes the plan (the rows' patches), recorded so that it can be undone.
// Refused, with nothing written, when any landmark of `used` is no longer
// where it was found (the file was rewritten in place with another layout).
// If the history cannot be written, the plan is written all the same and a
// notice says why this change cannot be undone.
Outcome commit(AircraftFile& file, const Landmarks& used, std::span<const Row> rows, std::span<const Patch> plan);
// Takes back the newest change still in the history, or brings back the
// newest one taken back; refused, with nothing written, when there is none,
// when the file's bytes there are no longer what that change left, or when
// the history cannot be written.
Outcome undo(AircraftFile& file);
Outcome redo(AircraftFile& file);
// Puts back every byte the history ever saw changed, as it was before its
// first recorded change, in one change (which undo takes back in turn).
Outcome revert(AircraftFile& file);

// The notices of the file's history not yet given, each once.
[[nodiscard]] std::vector<std::string> takeNotices(AircraftFile& file);

// Why the file should be written only with the user's word: a listed name
// that is a link leading out of its folder (naming where it leads), or a
// file that may be no aircraft (mayBeNoAircraft). None for an ordinary
// aircraft file.
[[nodiscard]] std::optional<std::string> suspicion(const AircraftFile& file);

// At the open: a change of the history begun and never marked done is put
// back where the file still holds its bytes; told through the notices. The
// file needs to be open for writing to put it back.
void recoverInterrupted(AircraftFile& file);

} // namespace aircraft
